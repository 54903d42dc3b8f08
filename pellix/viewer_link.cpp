#include "viewer_link.h"

#include "hex_fields.h"
#include "resource.h"
#include "viewer_dialog.h"

LinkState linkState = Unlinked;
HWND partnerWindow = NULL;

namespace {

constexpr char kNotLinkedText[] = "Nessuna Richiesta";
constexpr char kSendNoSelectionText[] = "Checkare l'operando da spedire";
constexpr char kViewerErrorCaption[] = "ERROR 1";
// How long the exit notice waits for the calculator to take it.
constexpr UINT kExitNoticeWaitMs = 1000;

// With no partner stored, no sender counts as the partner.
bool isPartner(HWND sender) { return partnerWindow != NULL && sender == partnerWindow; }

void sendLinkCode(HWND dialog, HWND receiver, LinkCode code) {
  SendMessageA(receiver, requestMessageId, (WPARAM)dialog, code);
}

void sendValue(HWND dialog, DWORD value) {
  SendMessageA(partnerWindow, operatorMessageId, (WPARAM)dialog, (LPARAM)value);
}

}  // namespace

void handleLinkControl(HWND dialog, HWND sender, LPARAM code) {
  // The state changes before the answer goes out, because the calculator
  // handles the answer while this send is still under way.
  if (code == LinkRequest && linkState == Unlinked) {
    linkState = Linked;
    partnerWindow = sender;
    sendLinkCode(dialog, partnerWindow, LinkAccept);
  }
  if (code == LinkClose) {
    // The partner stays stored: a value it sends later is still taken in.
    if (isPartner(sender)) {
      linkState = Unlinked;
    } else {
      sendLinkCode(dialog, sender, LinkRefuse);
    }
  }
}

void handleLinkValue(HWND dialog, HWND sender, DWORD value) {
  if (!isPartner(sender)) {
    sendLinkCode(dialog, sender, LinkRefuse);
    return;
  }
  writeDisplayForm(value, arrivedField.text);
  SetDlgItemTextA(dialog, IDC_ARRIVED, arrivedField.text);
  CheckDlgButton(dialog, IDC_ARRIVED_RADIO, BST_CHECKED);
  // The conversion runs at once, nested in this handler, so it is done
  // before the calculator's send returns.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_BIN_CONVERT, BN_CLICKED), 0);
}

INT_PTR runSend(HWND dialog) {
  if (linkState != Linked) {
    MessageBoxA(dialog, kNotLinkedText, kViewerErrorCaption, MB_OK);
    return TRUE;
  }
  if (!readChosenFields(dialog, kSendNoSelectionText)) return TRUE;
  if (partnerWindow == NULL) return TRUE;
  if (arrivedField.chosen) sendValue(dialog, arrivedField.value);
  if (auxiliaryField.chosen) sendValue(dialog, auxiliaryField.value);
  return TRUE;
}

INT_PTR resetLock() {
  partnerWindow = NULL;
  linkState = Unlinked;
  return TRUE;
}

void sendExitNotice(HWND dialog) {
  // The notice waits a second at most, and not at all for a calculator that
  // already left a message unanswered: a calculator that is stopped must not
  // keep the viewer from ending.
  if (linkState == Linked && partnerWindow != NULL) {
    SendMessageTimeoutA(partnerWindow, requestMessageId, (WPARAM)dialog, LinkClose, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                        kExitNoticeWaitMs, NULL);
  }
}
