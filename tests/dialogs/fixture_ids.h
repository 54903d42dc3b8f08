// Ids of the dialog tests' resource script.
#pragma once

#define IDD_FORM 100
#define IDD_PLAIN 101
#define IDD_ABOUT 102

#define IDC_NAME 1000
#define IDC_CHECK 1001
#define IDC_RADIO_A 1043
#define IDC_RADIO_B 1044
#define IDC_RADIO_C 1045
#define IDC_OR 1022
#define IDC_GO 1030
#define IDC_OFF 1031
#define IDC_HIDDEN 1016
#define IDC_FIELD 1032
#define IDC_SEND 1036
#define IDC_ABOUT_OK 1033
