// Resource numbers of Tarvok: the two dialogs, the menu, the icon, the control
// ids and the menu command ids. Shared by the resource script and the code.
//
// The About picture is named by the string "IDB_BITMAP", so no macro of that
// name may exist here: the resource compiler would turn it into a number.
#ifndef TARVOK_RESOURCE_H
#define TARVOK_RESOURCE_H

#define IDD_TARVOK 101
#define IDD_ABOUT 106
#define IDI_TARVOK 107
#define IDM_TARVOK 108

#define IDC_STATIC -1

// The register fields run from 1000 in steps of two; each operand box has the
// id of its field plus one. Recived has no box.
#define IDC_EAX 1000
#define IDC_EAX_BOX 1001
#define IDC_EBX 1002
#define IDC_EBX_BOX 1003
#define IDC_ECX 1004
#define IDC_ECX_BOX 1005
#define IDC_EDX 1006
#define IDC_EDX_BOX 1007
#define IDC_EDI 1008
#define IDC_EDI_BOX 1009
#define IDC_ESI 1010
#define IDC_ESI_BOX 1011
#define IDC_AUX1 1012
#define IDC_AUX1_BOX 1013
#define IDC_AUX2 1014
#define IDC_AUX2_BOX 1015
#define IDC_RECIVED 1016

// The memory slots. Each R sits right of its M, so the R ids are not in slot
// order.
#define IDC_M2 1018
#define IDC_M1 1019
#define IDC_M3 1020
#define IDC_M4 1021
#define IDC_R1 1033
#define IDC_R3 1034
#define IDC_R2 1035
#define IDC_R4 1036

// The fourteen operation buttons.
#define IDC_OR 1022
#define IDC_XOR 1023
#define IDC_SHL 1024
#define IDC_SHR 1025
#define IDC_ROL 1026
#define IDC_ROR 1027
#define IDC_IDIV 1028
#define IDC_IMUL 1029
#define IDC_ADD 1030
#define IDC_SUB 1031
#define IDC_AND 1037
#define IDC_NOT 1038
#define IDC_TEST 1039
#define IDC_CMP 1040

#define IDC_SEND_TO_REGISTER 1032

// The flag indicators, in the order C, P, Z, S, O, A.
#define IDC_FLAG_C 1042
#define IDC_FLAG_P 1043
#define IDC_FLAG_Z 1044
#define IDC_FLAG_S 1045
#define IDC_FLAG_O 1046
#define IDC_FLAG_A 1047

// The link buttons.
#define IDC_SEND_TO_PELLIX 1085
#define IDC_SEND_REQUEST 1086
#define IDC_CLOSE_SESSION 1087
#define IDC_RESET_COMUNICATION 1088

// The About box's one button.
#define IDC_ABOUT_OK 1033

// Menu 108.
#define IDM_QUORVEX 40001
#define IDM_ABOUT 40002
#define IDM_EXIT 40003
#define IDM_PELLIX 40004

#endif
