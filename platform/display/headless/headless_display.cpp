#include "display/headless/headless_display.h"

#include "base/settings.h"

namespace layer {
namespace {

constexpr Size kScreenSize{1280, 1024};

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay() : dpi_(dpiSetting().value_or(kReferenceDpi)) {}

  const char* name() const override { return "headless"; }
  int dpi() const override { return dpi_; }
  Size screenSize() const override { return kScreenSize; }

  // Nothing shows anywhere: the pixels stay in the window manager's surfaces,
  // where tests read them, and nothing reports back.
  SurfaceId createSurface(const SurfaceSpec&) override { return nextSurface_++; }
  void destroySurface(SurfaceId) override {}
  void showSurface(SurfaceId, bool) override {}
  void setTitle(SurfaceId, const std::string&) override {}
  void placeSurface(SurfaceId, Rect) override {}
  void setIcon(SurfaceId, const std::vector<IconImage>&) override {}
  void present(SurfaceId, const Surface&, std::span<const Rect>) override {}
  void focus(SurfaceId) override {}

  void setClipboardText(const std::string& text) override { clipboard_ = text; }
  bool clipboardText(std::string& text) override {
    text = clipboard_;
    return true;
  }
  void setPrimaryText(const std::string& text) override { primary_ = text; }
  bool primaryText(std::string& text) override {
    text = primary_;
    return !primary_.empty();
  }

  // There is no pointer but the one the window manager was told of.
  bool pointerPosition(Point&) const override { return false; }

 private:
  int dpi_;
  SurfaceId nextSurface_ = 1;
  std::string clipboard_;
  std::string primary_;
};

}  // namespace

Display* createHeadlessDisplay() { return new HeadlessDisplay; }

}  // namespace layer
