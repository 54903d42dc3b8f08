#include "hex_fields.h"

#include "bit_grid.h"
#include "resource.h"

HexField arrivedField = {IDC_ARRIVED, IDC_ARRIVED_RADIO, "", 0, 0};
HexField auxiliaryField = {IDC_AUXILIARY, IDC_AUXILIARY_RADIO, "", 0, 0};

namespace {

constexpr char kConvertNoSelectionText[] = "Checkare l'operando da convertire";
constexpr char kViewerErrorCaption[] = "ERROR 1";

void showNoSelection(HWND dialog, LPCSTR text) { MessageBoxA(dialog, text, kViewerErrorCaption, MB_OK); }

// Reads one chosen field. The value is copied whether or not the parse
// succeeded, so a refused text leaves the last successful parse of either
// field in it; the radio button is cleared either way.
BOOL readField(HWND dialog, HexField& field) {
  field.chosen = 1;
  const UINT count = GetDlgItemTextA(dialog, field.editId, field.text, kFieldBufferSize);
  const BOOL parsed = parseHexDword(count, field.text);
  field.value = parsedValue;
  currentValue = field.value;
  CheckDlgButton(dialog, field.radioId, BST_UNCHECKED);
  return parsed;
}

bool isRadioChecked(HWND dialog, const HexField& field) {
  return IsDlgButtonChecked(dialog, field.radioId) == BST_CHECKED;
}

// Hex Convert into one field whose radio button is checked.
void writeField(HWND dialog, HexField& field) {
  field.chosen = 1;
  SetDlgItemTextA(dialog, field.editId, hexString);
  CheckDlgButton(dialog, field.radioId, BST_UNCHECKED);
}

}  // namespace

BOOL readChosenFields(HWND dialog, LPCSTR noSelectionText) {
  arrivedField.chosen = 0;
  auxiliaryField.chosen = 0;
  // A failed Arrived stops the read before Auxiliary's radio button is looked at.
  if (isRadioChecked(dialog, arrivedField) && !readField(dialog, arrivedField)) return FALSE;
  if (isRadioChecked(dialog, auxiliaryField) && !readField(dialog, auxiliaryField)) return FALSE;
  if (!arrivedField.chosen && !auxiliaryField.chosen) {
    showNoSelection(dialog, noSelectionText);
    return FALSE;
  }
  return TRUE;
}

INT_PTR runBinConvert(HWND dialog) {
  if (!readChosenFields(dialog, kConvertNoSelectionText)) return TRUE;

  // With both fields chosen the grid shows Arrived, while the hex string
  // display and currentValue end with Auxiliary, which was read last.
  const DWORD shown = arrivedField.chosen ? arrivedField.value : auxiliaryField.value;
  BitString(shown, renderBuffer);
  updateBitGrid(dialog, BitMode::renderGrid);
  showBinaryString(dialog);
  // The display shows the text as the user typed it, not a reformatted value.
  if (arrivedField.chosen) SetDlgItemTextA(dialog, IDC_HEX_STRING, arrivedField.text);
  if (auxiliaryField.chosen) SetDlgItemTextA(dialog, IDC_HEX_STRING, auxiliaryField.text);
  return TRUE;
}

INT_PTR runHexConvert(HWND dialog) {
  writeDisplayForm(currentValue, hexString);
  arrivedField.chosen = 0;
  auxiliaryField.chosen = 0;
  if (isRadioChecked(dialog, arrivedField)) writeField(dialog, arrivedField);
  if (isRadioChecked(dialog, auxiliaryField)) writeField(dialog, auxiliaryField);
  if (!arrivedField.chosen && !auxiliaryField.chosen) {
    showNoSelection(dialog, kConvertNoSelectionText);
  }
  return TRUE;
}
