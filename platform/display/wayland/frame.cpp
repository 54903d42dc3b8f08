// The frame we draw ourselves where the compositor draws none (weston,
// GNOME): a subsurface below the window's own surface, holding the classic
// raised frame, the caption with the title and the close box, painted by
// the layer's own renderer through the host. A press on the caption moves
// the window (the compositor does the moving), a click on the close box
// asks the window to close, and a right click opens the compositor's
// window menu.
#include <algorithm>

#include "display/wayland/context.h"

namespace layer::wayland {
namespace {

constexpr uint32_t kOpaqueFrame = 0xFF000000u;

}  // namespace

Point frameClientOrigin(const Entry& entry) {
  if (!entry.ownFrame) return Point{0, 0};
  return Point{entry.ownFrame->border, entry.ownFrame->border + entry.ownFrame->caption};
}

void makeOwnFrame(Context& c, Entry& entry) {
  if (c.subcompositor == nullptr || entry.surface == nullptr || entry.ownFrame) return;
  auto frame = std::make_unique<OwnFrame>();
  c.host->frameMetrics(c.dpi, frame->border, frame->caption);
  // Whole logical pixels, so the frame lines up with the window at any scale.
  frame->border = c.scaling.bufferPixels(frame->border);
  frame->caption = c.scaling.bufferPixels(frame->caption);
  frame->surface = wl_compositor_create_surface(c.compositor);
  if (c.scaling.bufferScale > 1) wl_surface_set_buffer_scale(frame->surface, c.scaling.bufferScale);
  if (c.scaling.viewport) frame->viewport = wp_viewporter_get_viewport(c.viewporter, frame->surface);
  frame->subsurface = wl_subcompositor_get_subsurface(c.subcompositor, frame->surface, entry.surface);
  const Point origin{frame->border, frame->border + frame->caption};
  wl_subsurface_set_position(frame->subsurface, -c.toLogical(origin.x), -c.toLogical(origin.y));
  wl_subsurface_place_below(frame->subsurface, entry.surface);
  entry.ownFrame = std::move(frame);
}

void dropOwnFrame(Entry& entry) {
  if (!entry.ownFrame) return;
  OwnFrame& frame = *entry.ownFrame;
  dropBuffers(frame.buffers);
  if (frame.viewport) wp_viewport_destroy(frame.viewport);
  if (frame.subsurface) wl_subsurface_destroy(frame.subsurface);
  if (frame.surface) wl_surface_destroy(frame.surface);
  entry.ownFrame.reset();
}

void paintOwnFrame(Context& c, Entry& entry) {
  if (!entry.ownFrame || entry.surface == nullptr) return;
  OwnFrame& frame = *entry.ownFrame;
  const Point origin = frameClientOrigin(entry);
  const int clientWidth = c.scaling.bufferPixels(entry.rect.width());
  const int clientHeight = c.scaling.bufferPixels(entry.rect.height());
  const Size size{clientWidth + 2 * frame.border, clientHeight + origin.y + frame.border};
  if (frame.paintedTitle == entry.title && frame.paintedActive == frame.active &&
      frame.paintedPressed == frame.closePressed && frame.paintedSize == size) {
    return;
  }
  Buffer* b = frame.buffers.free(c, 0, size.cx, size.cy);
  if (b == nullptr) return;
  frame.picture.pixels = b->pixels;
  frame.picture.width = size.cx;
  frame.picture.height = size.cy;
  frame.picture.client = Rect::fromPointSize(origin, Size{clientWidth, clientHeight});
  c.host->paintFrame(frame.picture, entry.title, frame.active, frame.closePressed, c.dpi);
  // Opaque X bytes, as buffers.cpp explains.
  for (size_t i = 0; i < static_cast<size_t>(size.cx) * size.cy; ++i) b->pixels[i] |= kOpaqueFrame;
  frame.paintedTitle = entry.title;
  frame.paintedActive = frame.active;
  frame.paintedPressed = frame.closePressed;
  frame.paintedSize = size;
  wl_surface_attach(frame.surface, b->buffer, 0, 0);
  wl_surface_damage_buffer(frame.surface, 0, 0, size.cx, size.cy);
  if (frame.viewport) {
    wp_viewport_set_destination(frame.viewport, c.scaling.logicalPixels(size.cx), c.scaling.logicalPixels(size.cy));
  }
  b->busy = true;
  // A subsurface's state shows with its parent's next commit.
  wl_surface_commit(frame.surface);
}

void framePointer(Context& c, Entry& entry, PointerAction action, PointerButton button, Point at, uint32_t serial) {
  if (!entry.ownFrame || entry.toplevel == nullptr) return;
  OwnFrame& frame = *entry.ownFrame;
  const bool inClose = frame.picture.closeBox.contains(at);
  const bool inCaption = frame.picture.caption.contains(at);
  if (action == PointerAction::Press && button == PointerButton::Left) {
    if (inClose) {
      frame.pressInClose = true;
      frame.closePressed = true;
    } else if (inCaption && c.seat != nullptr) {
      xdg_toplevel_move(entry.toplevel, c.seat, serial);
    }
  } else if (action == PointerAction::Press && button == PointerButton::Right && inCaption && c.seat != nullptr) {
    const Point geometry{c.toLogical(at.x), c.toLogical(at.y)};
    xdg_toplevel_show_window_menu(entry.toplevel, c.seat, serial, geometry.x, geometry.y);
  } else if (action == PointerAction::Move && frame.pressInClose) {
    frame.closePressed = inClose;
  } else if (action == PointerAction::Release && button == PointerButton::Left && frame.pressInClose) {
    frame.pressInClose = false;
    frame.closePressed = false;
    if (inClose && c.sink() != nullptr) c.sink()->closeRequested(entry.id);
  } else if (action == PointerAction::Leave) {
    frame.closePressed = false;
  }
  // closeRequested may have destroyed the window: look it up again.
  Entry* still = c.find(entry.id);
  if (still == nullptr || !still->ownFrame) return;
  paintOwnFrame(c, *still);
  if (still->surface) wl_surface_commit(still->surface);
}

}  // namespace layer::wayland
