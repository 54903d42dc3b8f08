#include "fake_partner.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

constexpr char kDialogClass[] = "#32770";
constexpr int kPartnerSize = 10;

}  // namespace

void PrintTo(const LinkMessage& message, std::ostream* out) {
  *out << (message.kind == LinkMessage::Request ? "wm_request" : "wm_operator") << " from " << message.sender
       << " with " << message.payload;
}

FakePartner::FakePartner(const char* caption, const UINT& requestMessageId, const UINT& operatorMessageId)
    : requestMessageId_(requestMessageId), operatorMessageId_(operatorMessageId) {
  // A window of the standard dialog class, as the real program's is, whose
  // procedure is replaced by the recorder below.
  window_ = CreateWindowExA(0, kDialogClass, caption, WS_POPUP, 0, 0, kPartnerSize, kPartnerSize, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(window_, nullptr);
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FakePartner::windowProc));
}

FakePartner::~FakePartner() {
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CALLBACK FakePartner::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FakePartner* self = reinterpret_cast<FakePartner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self && message != 0 && (message == self->requestMessageId_ || message == self->operatorMessageId_)) {
    const LinkMessage received{message == self->requestMessageId_ ? LinkMessage::Request : LinkMessage::Operator,
                               reinterpret_cast<HWND>(wParam), lParam};
    self->received.push_back(received);
    if (self->onMessage) self->onMessage(received);
    return 0;
  }
  if (self && message == TTM_RELAYEVENT) {
    self->userMessages.emplace_back(message, reinterpret_cast<const MSG*>(lParam)->message);
  } else if (self && message >= WM_USER) {
    self->userMessages.emplace_back(message, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
