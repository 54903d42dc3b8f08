#include "control_table.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kField = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kLabel = kChild | WS_GROUP | SS_LEFT;
constexpr DWORD kBox = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kFlagLabel = kChild | WS_GROUP | SS_CENTER;
constexpr DWORD kIndicator = kChild | WS_BORDER | WS_GROUP | SS_CENTER;
constexpr int kNoId = -1;

}  // namespace

const ExpectedControl kExpectedControls[kExpectedControlCount] = {
    {1000, "Edit", "", kField, 5, 15, 65, 12},
    {kNoId, "Static", "Eax", kLabel, 5, 5, 20, 10},
    {1001, "Button", "Check1", kBox, 60, 5, 10, 10},
    {1002, "Edit", "", kField, 5, 40, 65, 12},
    {kNoId, "Static", "Ebx", kLabel, 5, 30, 20, 10},
    {1003, "Button", "Check1", kBox, 60, 30, 10, 10},
    {1004, "Edit", "", kField, 5, 65, 65, 12},
    {kNoId, "Static", "Ecx", kLabel, 5, 55, 20, 10},
    {1005, "Button", "Check1", kBox, 60, 55, 10, 10},
    {1006, "Edit", "", kField, 5, 90, 65, 12},
    {kNoId, "Static", "Edx", kLabel, 5, 80, 20, 10},
    {1007, "Button", "Check1", kBox, 60, 80, 10, 10},
    {1008, "Edit", "", kField, 5, 115, 65, 12},
    {kNoId, "Static", "Edi", kLabel, 5, 105, 20, 10},
    {1009, "Button", "Check1", kBox, 60, 105, 10, 10},
    {1010, "Edit", "", kField, 5, 141, 65, 12},
    {kNoId, "Static", "Esi", kLabel, 5, 130, 20, 10},
    {1011, "Button", "Check1", kBox, 60, 130, 10, 10},
    {1012, "Edit", "", kField, 5, 165, 65, 12},
    {kNoId, "Static", "Aux1", kLabel, 5, 155, 20, 10},
    {1013, "Button", "Check1", kBox, 60, 155, 10, 10},
    {1014, "Edit", "", kField, 5, 190, 65, 12},
    {kNoId, "Static", "Aux2", kLabel, 5, 181, 20, 10},
    {1015, "Button", "Check1", kBox, 60, 181, 10, 10},
    {1016, "Edit", "", kField, 5, 215, 65, 12},
    {kNoId, "Static", "Recived", kLabel, 5, 205, 35, 10},
    {1018, "Button", "M2", kButton, 180, 5, 15, 15},
    {1019, "Button", "M1", kButton, 145, 5, 15, 15},
    {1020, "Button", "M3", kButton, 145, 25, 15, 15},
    {1021, "Button", "M4", kButton, 180, 25, 15, 15},
    {1022, "Button", "Or", kButton, 155, 45, 50, 14},
    {1023, "Button", "Xor", kButton, 155, 60, 50, 14},
    {1024, "Button", "Shl", kButton, 155, 75, 50, 14},
    {1025, "Button", "Shr", kButton, 155, 90, 50, 14},
    {1026, "Button", "Rol", kButton, 155, 105, 50, 14},
    {1027, "Button", "Ror", kButton, 155, 120, 50, 14},
    {1028, "Button", "Idiv", kButton, 155, 210, 50, 14},
    {1029, "Button", "Imul", kButton, 155, 195, 50, 14},
    {1032, "Button", "Send to Register", kButton, 75, 215, 75, 16},
    {1033, "Button", "R", kButton, 165, 5, 10, 15},
    {1034, "Button", "R", kButton, 165, 25, 10, 15},
    {1035, "Button", "R", kButton, 200, 5, 10, 15},
    {1036, "Button", "R", kButton, 200, 25, 10, 15},
    {1037, "Button", "And", kButton, 155, 136, 50, 14},
    {1038, "Button", "Not", kButton, 155, 150, 50, 14},
    {1039, "Button", "Test", kButton, 155, 225, 50, 14},
    {1040, "Button", "Cmp", kButton, 155, 241, 50, 14},
    {kNoId, "Static", "Flag", kLabel, 10, 235, 20, 10},
    {kNoId, "Static", "C", kFlagLabel, 35, 235, 10, 10},
    {kNoId, "Static", "P", kFlagLabel, 55, 235, 10, 10},
    {kNoId, "Static", "Z", kFlagLabel, 75, 235, 10, 10},
    {kNoId, "Static", "S", kFlagLabel, 95, 235, 10, 10},
    {kNoId, "Static", "O", kFlagLabel, 115, 235, 10, 10},
    {1042, "Static", "", kIndicator, 35, 245, 10, 10},
    {1043, "Static", "", kIndicator, 55, 245, 10, 10},
    {1044, "Static", "", kIndicator, 75, 245, 10, 10},
    {1045, "Static", "", kIndicator, 95, 245, 10, 10},
    {1046, "Static", "", kIndicator, 115, 245, 10, 10},
    {1085, "Button", "Send to Pellix", kButton, 75, 80, 75, 35},
    {1030, "Button", "Add", kButton, 155, 180, 50, 14},
    {1031, "Button", "Sub", kButton, 155, 165, 50, 14},
    {1086, "Button", "Send Request to Pellix", kButton, 75, 45, 75, 35},
    {1087, "Button", "Close Session Pellix", kButton, 75, 115, 75, 35},
    {1088, "Button", "Reset Comunication", kButton | BS_MULTILINE, 85, 10, 50, 20},
    {kNoId, "Static", "A", kFlagLabel, 135, 235, 10, 10},
    {1047, "Static", "", kIndicator, 135, 245, 10, 10},
};
