// Giving each surface its role when it is shown, and taking it away when it
// is hidden: normal windows, dialogs and boxes are xdg_toplevels (with the
// desktop entry's app_id, the owner as parent, a fixed size, and the
// compositor's frame when it offers one); menus are xdg_popups that grab the
// seat, tooltips popups that do not. Nothing is committed with a buffer
// before the first configure is acked (buffers.cpp waits for it).
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

#include "display/wayland/context.h"

namespace layer::wayland {
namespace {

constexpr const char* kAppIdPrefix = "org.dlgtools.";

// The desktop entries are named after the programs' files
// (org.dlgtools.tarvok), so the shell finds the icon and name from them.
const std::string& appId() {
  static const std::string id = [] {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name = length > 0 ? std::string(path, static_cast<size_t>(length)) : "dlg";
    name = name.substr(name.rfind('/') + 1);
    return kAppIdPrefix + name;
  }();
  return id;
}

// The buffer's logical size: the window's pixels padded to whole logical ones.
Size logicalSize(const Context& c, const Entry& entry) {
  const Scaling& s = c.scaling;
  return Size{s.logicalPixels(s.bufferPixels(entry.rect.width())),
              s.logicalPixels(s.bufferPixels(entry.rect.height()))};
}

void applyGeometry(Context& c, Entry& entry) {
  if (entry.xdgSurface == nullptr) return;
  const Size size = logicalSize(c, entry);
  if (entry.ownFrame) {
    const int border = c.toLogical(entry.ownFrame->border);
    const int top = border + c.toLogical(entry.ownFrame->caption);
    xdg_surface_set_window_geometry(entry.xdgSurface, -border, -top, size.cx + 2 * border, size.cy + top + border);
  } else {
    xdg_surface_set_window_geometry(entry.xdgSurface, 0, 0, size.cx, size.cy);
  }
}

struct Link {
  Context* context;
  SurfaceId id;
};

Link* linkOf(void* data) { return static_cast<Link*>(data); }

void configured(void* data, xdg_surface* surface, uint32_t serial) {
  Link* link = linkOf(data);
  Context& c = *link->context;
  Entry* entry = c.find(link->id);
  xdg_surface_ack_configure(surface, serial);
  if (entry == nullptr) return;
  const bool first = !entry->configured;
  entry->configured = true;
  if (entry->ownFrame) paintOwnFrame(c, *entry);
  if (first && entry->source) entry->pendingDamage = {entry->source->bounds()};
  presentEntry(c, *entry);
  if (entry->popup) {
    // The popup's real place, so that hit testing on the layer's screen
    // matches what the compositor shows.
    Entry* parent = c.find(entry->parent);
    if (parent != nullptr) {
      Point origin = parent->rect.topLeft();
      if (parent->ownFrame) origin = offsetBack(origin, frameClientOrigin(*parent));
      const Point place{origin.x + c.toLayer(entry->popupOffset.x), origin.y + c.toLayer(entry->popupOffset.y)};
      entry->rect = Rect::fromPointSize(place, entry->rect.size());
      if (DisplaySink* sink = c.sink()) sink->moved(entry->id, place);
    }
  }
  if (first && entry->focusWanted) focusEntry(c, *entry);
}
const xdg_surface_listener kSurfaceListener{configured};

void onToplevelConfigure(void* data, xdg_toplevel*, int32_t, int32_t, wl_array* states) {
  Link* link = linkOf(data);
  Context& c = *link->context;
  Entry* entry = c.find(link->id);
  if (entry == nullptr) return;
  bool activated = false;
  const auto* state = static_cast<const uint32_t*>(states->data);
  for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
    if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) activated = true;
  }
  // Activation is the one raise Wayland tells a client of.
  const bool raised = activated && !entry->activated;
  entry->activated = activated;
  if (entry->ownFrame) entry->ownFrame->active = activated;
  if (raised && c.sink() != nullptr) c.sink()->raised(entry->id);
}

void onToplevelClose(void* data, xdg_toplevel*) {
  Link* link = linkOf(data);
  Context& c = *link->context;
  if (c.find(link->id) != nullptr && c.sink() != nullptr) c.sink()->closeRequested(link->id);
}
// Bounds and capabilities come with versions above the one bound.
const xdg_toplevel_listener kToplevelListener{onToplevelConfigure, onToplevelClose, nullptr, nullptr};

void onPopupConfigure(void* data, xdg_popup*, int32_t x, int32_t y, int32_t, int32_t) {
  Link* link = linkOf(data);
  if (Entry* entry = link->context->find(link->id)) entry->popupOffset = Point{x, y};
}

// The compositor closed the popup: a click went to another program, or the
// grab was refused. A menu hears of it as a click outside it, which is what
// closes a menu on the layer's screen.
void onPopupDone(void* data, xdg_popup*) {
  Link* link = linkOf(data);
  Context& c = *link->context;
  Entry* entry = c.find(link->id);
  DisplaySink* sink = c.sink();
  if (entry == nullptr || sink == nullptr || entry->role != WindowRole::Menu) return;
  PointerEvent outside;
  outside.action = PointerAction::Press;
  outside.button = PointerButton::Left;
  outside.position = Point{-entry->rect.width() - SHRT_MAX / 2, -entry->rect.height() - SHRT_MAX / 2};
  outside.keyState = MK_LBUTTON;
  outside.time = c.host->tickCount();
  sink->pointer(entry->id, outside);
  outside.action = PointerAction::Release;
  outside.keyState = 0;
  sink->pointer(entry->id, outside);
}
const xdg_popup_listener kPopupListener{onPopupConfigure, onPopupDone, nullptr};

void onDecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, uint32_t mode) {
  Link* link = linkOf(data);
  Context& c = *link->context;
  Entry* entry = c.find(link->id);
  if (entry == nullptr) return;
  // Asked for our own frame, we keep it even if the compositor insists on
  // drawing one too: the user chose it.
  const bool ours = c.ownFrameWanted || mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
  if (ours && !entry->ownFrame) makeOwnFrame(c, *entry);
  if (!ours && entry->ownFrame) dropOwnFrame(*entry);
  applyGeometry(c, *entry);
}
const zxdg_toplevel_decoration_v1_listener kDecorationListener{onDecorationConfigure};

// The links live as long as the entries' ids are unique; one per id is kept.
Link* linkFor(Context& c, SurfaceId id) {
  static std::map<SurfaceId, std::unique_ptr<Link>> links;
  auto& link = links[id];
  if (!link) link = std::make_unique<Link>(Link{&c, id});
  return link.get();
}

void makeToplevel(Context& c, Entry& entry, Link* link) {
  entry.toplevel = xdg_surface_get_toplevel(entry.xdgSurface);
  xdg_toplevel_add_listener(entry.toplevel, &kToplevelListener, link);
  retitleEntry(c, entry);
  xdg_toplevel_set_app_id(entry.toplevel, appId().c_str());
  Entry* owner = c.find(entry.belongsTo);
  if (owner != nullptr && owner->toplevel != nullptr) xdg_toplevel_set_parent(entry.toplevel, owner->toplevel);
  if (!entry.frame.resize) {
    const Size size = logicalSize(c, entry);
    xdg_toplevel_set_min_size(entry.toplevel, size.cx, size.cy);
    xdg_toplevel_set_max_size(entry.toplevel, size.cx, size.cy);
  }
  if (c.decorationManager != nullptr) {
    entry.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(c.decorationManager, entry.toplevel);
    zxdg_toplevel_decoration_v1_add_listener(entry.decoration, &kDecorationListener, link);
    zxdg_toplevel_decoration_v1_set_mode(entry.decoration, c.ownFrameWanted
                                                               ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE
                                                               : ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  if (c.decorationManager == nullptr || c.ownFrameWanted) makeOwnFrame(c, entry);
  applyGeometry(c, entry);
}

// A menu nests in the topmost open menu (a grab on anything else is a
// protocol error); otherwise a popup belongs to the window it was made for,
// else to the window that has the keyboard or had the last input.
Entry* parentFor(Context& c, const Entry& entry) {
  Entry* topmost = nullptr;
  for (auto& [id, other] : c.entries) {
    if (other.popup && other.grabbed && (topmost == nullptr || other.shownOrder > topmost->shownOrder))
      topmost = &other;
  }
  if (entry.role == WindowRole::Menu && topmost != nullptr) return topmost;
  for (SurfaceId id : {entry.belongsTo, c.keyboard.focus, c.lastInputSurface, c.pointer.focus}) {
    Entry* candidate = c.find(id);
    if (candidate != nullptr && candidate->xdgSurface != nullptr && candidate->configured) {
      return candidate->popup ? rootOf(c, *candidate) : candidate;
    }
  }
  for (auto& [id, other] : c.entries) {
    if (other.toplevel != nullptr && other.configured) return &other;
  }
  return nullptr;
}

bool makePopup(Context& c, Entry& entry, Link* link) {
  Entry* parent = parentFor(c, entry);
  if (parent == nullptr) return false;
  entry.parent = parent->id;
  Point offset = offsetBack(entry.rect.topLeft(), parent->rect.topLeft());
  if (parent->ownFrame) offset = offsetBy(offset, frameClientOrigin(*parent));
  const Size size = logicalSize(c, entry);
  xdg_positioner* positioner = xdg_wm_base_create_positioner(c.wmBase);
  xdg_positioner_set_size(positioner, size.cx, size.cy);
  xdg_positioner_set_anchor_rect(positioner, c.toLogical(offset.x), c.toLogical(offset.y), 1, 1);
  xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
  xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
  xdg_positioner_set_constraint_adjustment(positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                           XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y |
                                                           XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y);
  entry.popup = xdg_surface_get_popup(entry.xdgSurface, parent->xdgSurface, positioner);
  xdg_positioner_destroy(positioner);
  xdg_popup_add_listener(entry.popup, &kPopupListener, link);
  entry.popupOffset = Point{c.toLogical(offset.x), c.toLogical(offset.y)};
  if (entry.role == WindowRole::Menu && c.seat != nullptr && c.lastSerial != 0) {
    xdg_popup_grab(entry.popup, c.seat, c.lastSerial);
    entry.grabbed = true;
  }
  xdg_surface_set_window_geometry(entry.xdgSurface, 0, 0, size.cx, size.cy);
  return true;
}

}  // namespace

Entry* rootOf(Context& c, Entry& entry) {
  Entry* at = &entry;
  for (int depth = 0; at != nullptr && at->popup != nullptr && depth < 16; ++depth) at = c.find(at->parent);
  return at != nullptr ? at : &entry;
}

void showEntry(Context& c, Entry& entry) {
  if (entry.surface != nullptr) return;
  Link* link = linkFor(c, entry.id);
  entry.surface = wl_compositor_create_surface(c.compositor);
  if (c.scaling.bufferScale > 1) wl_surface_set_buffer_scale(entry.surface, c.scaling.bufferScale);
  if (c.scaling.viewport) entry.viewport = wp_viewporter_get_viewport(c.viewporter, entry.surface);
  entry.xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, entry.surface);
  xdg_surface_add_listener(entry.xdgSurface, &kSurfaceListener, link);
  entry.configured = false;
  entry.shownOrder = c.nextStack++;
  const bool made = entry.isPopup() ? makePopup(c, entry, link) : (makeToplevel(c, entry, link), true);
  if (!made) {
    // A popup with no window to stand by cannot be shown on Wayland.
    xdg_surface_destroy(entry.xdgSurface);
    wl_surface_destroy(entry.surface);
    entry.xdgSurface = nullptr;
    entry.surface = nullptr;
    return;
  }
  entry.visible = true;
  if (entry.source) entry.pendingDamage = {entry.source->bounds()};
  wl_surface_commit(entry.surface);
}

void hideEntry(Context& c, Entry& entry) {
  entry.visible = false;
  entry.focusWanted = false;
  if (entry.surface == nullptr) return;
  // Popups go first, the newest first, as the protocol wants them destroyed.
  for (;;) {
    Entry* child = nullptr;
    for (auto& [id, other] : c.entries) {
      if (other.popup && other.parent == entry.id && other.surface &&
          (child == nullptr || other.shownOrder > child->shownOrder)) {
        child = &other;
      }
    }
    if (child == nullptr) break;
    hideEntry(c, *child);
  }
  forgetSurfaceInput(c, entry.id);
  if (entry.frameCallback) wl_callback_destroy(entry.frameCallback);
  if (entry.decoration) zxdg_toplevel_decoration_v1_destroy(entry.decoration);
  if (entry.popup) xdg_popup_destroy(entry.popup);
  if (entry.toplevel) xdg_toplevel_destroy(entry.toplevel);
  if (entry.xdgSurface) xdg_surface_destroy(entry.xdgSurface);
  dropOwnFrame(entry);
  if (entry.viewport) wp_viewport_destroy(entry.viewport);
  if (entry.fractional) wp_fractional_scale_v1_destroy(entry.fractional);
  wl_surface_destroy(entry.surface);
  dropBuffers(entry.buffers);
  entry.frameCallback = nullptr;
  entry.decoration = nullptr;
  entry.popup = nullptr;
  entry.toplevel = nullptr;
  entry.xdgSurface = nullptr;
  entry.viewport = nullptr;
  entry.fractional = nullptr;
  entry.surface = nullptr;
  entry.configured = false;
  entry.grabbed = false;
  entry.activated = false;
}

void retitleEntry(Context& c, Entry& entry) {
  if (entry.toplevel) xdg_toplevel_set_title(entry.toplevel, c.host->utf8FromCp1252(entry.title).c_str());
  if (entry.ownFrame && entry.configured) {
    paintOwnFrame(c, entry);
    wl_surface_commit(entry.surface);
  }
}

namespace {

struct ActivationRequest {
  Context* context;
  SurfaceId id;
};

void onActivationDone(void* data, xdg_activation_token_v1* token, const char* name) {
  auto* request = static_cast<ActivationRequest*>(data);
  Context& c = *request->context;
  Entry* entry = c.find(request->id);
  if (entry != nullptr && entry->surface != nullptr) xdg_activation_v1_activate(c.activation, name, entry->surface);
  xdg_activation_token_v1_destroy(token);
  delete request;
}
const xdg_activation_token_v1_listener kActivationListener{onActivationDone};

}  // namespace

// Wayland has no activation at will: the request carries a token made from
// the last input's serial, and the compositor decides.
void focusEntry(Context& c, Entry& entry) {
  if (entry.isPopup()) return;
  if (!entry.visible || !entry.configured) {
    entry.focusWanted = true;
    return;
  }
  entry.focusWanted = false;
  if (c.keyboard.focus == entry.id || c.activation == nullptr) return;
  xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(c.activation);
  xdg_activation_token_v1_add_listener(token, &kActivationListener, new ActivationRequest{&c, entry.id});
  if (c.seat != nullptr && c.lastSerial != 0) xdg_activation_token_v1_set_serial(token, c.lastSerial, c.seat);
  for (SurfaceId id : {c.keyboard.focus, c.lastInputSurface}) {
    Entry* from = c.find(id);
    if (from != nullptr && from->surface != nullptr) {
      xdg_activation_token_v1_set_surface(token, rootOf(c, *from)->surface);
      break;
    }
  }
  xdg_activation_token_v1_set_app_id(token, appId().c_str());
  xdg_activation_token_v1_commit(token);
}

}  // namespace layer::wayland
