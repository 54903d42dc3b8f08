#include "calculator_link.h"

#include "calculator_dialog.h"
#include "dialog_shell.h"
#include "hex_text.h"
#include "register_file.h"
#include "resource.h"

LinkState linkState = Unlinked;
HWND partnerWindow = NULL;

namespace {

constexpr char kConnectCaption[] = "Connect";
constexpr char kAcceptedText[] = "Accepted";
constexpr char kRefusedText[] = "Refused";
constexpr char kCancelledText[] = "Cancelled";
constexpr char kRequestText[] = "Request";
constexpr char kFoundText[] = "Pellix caricato";
constexpr char kFoundCaption[] = "Ok";
constexpr char kNotFoundText[] = "Pellix non caricato";
constexpr char kNotFoundCaption[] = "Error 6";
constexpr char kNoOperandText[] = "Checkkare l'operando da spedire";
constexpr char kNoOperandCaption[] = "Error 3";
constexpr char kSeveralOperandsText[] = "Checkkare solo l'operando\nche si vuole utilizzare";
constexpr char kSeveralOperandsCaption[] = "Error 5";
// How long the exit notice waits for the viewer to take it.
constexpr UINT kExitNoticeWaitMs = 1000;

// Every link message is sent, never posted, with the own dialog as WPARAM.
// A send to no window reaches nobody.
void sendControl(HWND to, LinkCode code) {
  if (to != NULL) SendMessageA(to, requestMessageId, reinterpret_cast<WPARAM>(dialogHandle), code);
}

bool isPartner(HWND sender) { return partnerWindow != NULL && sender == partnerWindow; }

// Only the window the request went to may accept it; an accept from any
// other window would link the calculator to a window it never asked.
void onLinkAccept(HWND sender) {
  if (!isPartner(sender)) {
    sendControl(sender, LinkRefuse);
    return;
  }
  linkState = Linked;
  showMessage(kAcceptedText, kConnectCaption);
}

void onLinkClose(HWND sender) {
  if (!isPartner(sender)) {
    sendControl(sender, LinkRefuse);
    return;
  }
  // The partner stays stored; only a new discovery or a request replaces it.
  linkState = Unlinked;
  showMessage(kCancelledText, kConnectCaption);
}

void onLinkRequest(HWND sender) {
  if (linkState != Unlinked) {
    sendControl(sender, LinkRefuse);
    return;
  }
  linkState = Linked;
  partnerWindow = sender;
  showMessage(kRequestText, kConnectCaption);
}

}  // namespace

void handleLinkControl(HWND sender, LPARAM code) {
  switch (code) {
    case LinkAccept: onLinkAccept(sender); break;
    case LinkRefuse: showMessage(kRefusedText, kConnectCaption); break;
    case LinkClose: onLinkClose(sender); break;
    case LinkRequest: onLinkRequest(sender); break;
  }
}

void handleLinkValue(HWND sender, DWORD value) {
  if (linkState != Linked || !isPartner(sender)) {
    sendControl(sender, LinkRefuse);
    return;
  }
  // The value is only shown, in the display form; it is not kept as a number.
  writeDisplayForm(value, recivedText);
  SetDlgItemTextA(dialogHandle, IDC_RECIVED, recivedText);
}

INT_PTR runSendRequest() {
  // The window found replaces any partner, also while linked; nothing found
  // leaves none. The state is the viewer's reply's business.
  partnerWindow = FindWindowA(kViewerWindowClass, kViewerWindowCaption);
  if (partnerWindow == NULL) {
    showMessage(kNotFoundText, kNotFoundCaption);
  } else {
    showMessage(kFoundText, kFoundCaption);
  }
  // A free viewer answers with LinkAccept from inside this send.
  sendControl(partnerWindow, LinkRequest);
  return TRUE;
}

INT_PTR runSendToPellix() {
  if (linkState != Linked) return TRUE;
  const UINT count = readOperandSelection();
  if (count == 0) {
    showMessage(kNoOperandText, kNoOperandCaption);
    return TRUE;
  }
  if (count >= 2) {
    showMessage(kSeveralOperandsText, kSeveralOperandsCaption);
    return TRUE;
  }
  if (!parseCheckedOperands()) return TRUE;
  for (int reg = Eax; reg <= Aux2; ++reg) {
    const OperandRegister& operand = operandRegisters[reg];
    if (operand.mark == 1 && partnerWindow != NULL) {
      SendMessageA(partnerWindow, operatorMessageId, reinterpret_cast<WPARAM>(dialogHandle),
                   static_cast<LPARAM>(operand.value));
    }
  }
  return TRUE;
}

INT_PTR runCloseSession() {
  if (linkState != Linked) return TRUE;
  // A viewer that no longer counts this calculator as its partner answers
  // with LinkRefuse while the send waits.
  sendControl(partnerWindow, LinkClose);
  partnerWindow = NULL;
  linkState = Unlinked;
  return TRUE;
}

void sendExitNotice() {
  // Neither the state nor the partner changes on the way out. The notice
  // waits a second at most, and not at all for a viewer that already left a
  // message unanswered: a viewer that is stopped must not keep the
  // calculator from ending.
  if (linkState == Linked && partnerWindow != NULL) {
    SendMessageTimeoutA(partnerWindow, requestMessageId, reinterpret_cast<WPARAM>(dialogHandle), LinkClose,
                        SMTO_NORMAL | SMTO_ABORTIFHUNG, kExitNoticeWaitMs, NULL);
  }
}
