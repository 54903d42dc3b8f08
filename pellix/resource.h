// Resource numbers of Pellix: the dialog, the menu, the control ids and the
// menu command ids. Shared by the resource script and the code.
#ifndef PELLIX_RESOURCE_H
#define PELLIX_RESOURCE_H

#define IDD_PELLIX 101
#define IDM_PELLIX 102
#define IDI_PELLIX 107

#define IDC_STATIC -1

// The hex fields and their radio buttons.
#define IDC_ARRIVED 1032
#define IDC_AUXILIARY 1033
#define IDC_ARRIVED_RADIO 1043
#define IDC_AUXILIARY_RADIO 1044

// The command buttons.
#define IDC_BIN_CONVERT 1034
#define IDC_HEX_CONVERT 1035
#define IDC_SEND 1036

// The two string displays.
#define IDC_HEX_STRING 1042
#define IDC_BINARY_STRING 1045

// The bit boxes. The lowest six bits have ids of their own; from bit 6 up the
// id is 1074 plus the bit number.
#define IDC_BIT0 1040
#define IDC_BIT1 1071
#define IDC_BIT2 1073
#define IDC_BIT3 1074
#define IDC_BIT4 1075
#define IDC_BIT5 1076
#define IDC_BIT6 1080
#define IDC_BIT7 1081
#define IDC_BIT8 1082
#define IDC_BIT9 1083
#define IDC_BIT10 1084
#define IDC_BIT11 1085
#define IDC_BIT12 1086
#define IDC_BIT13 1087
#define IDC_BIT14 1088
#define IDC_BIT15 1089
#define IDC_BIT16 1090
#define IDC_BIT17 1091
#define IDC_BIT18 1092
#define IDC_BIT19 1093
#define IDC_BIT20 1094
#define IDC_BIT21 1095
#define IDC_BIT22 1096
#define IDC_BIT23 1097
#define IDC_BIT24 1098
#define IDC_BIT25 1099
#define IDC_BIT26 1100
#define IDC_BIT27 1101
#define IDC_BIT28 1102
#define IDC_BIT29 1103
#define IDC_BIT30 1104
#define IDC_BIT31 1105

// Menu commands. There is no 40004.
#define IDM_RESETLOCK 40001
#define IDM_SETZERO 40002
#define IDM_SETONE 40003
#define IDM_ABOUT 40005
#define IDM_EXIT 40006

#endif
