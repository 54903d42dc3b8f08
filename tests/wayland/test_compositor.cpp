// A very small Wayland compositor of our own, for the Wayland display's
// tests of what no compositor installed here offers: the preferred scale of
// wp_fractional_scale_v1. It shows nothing. It offers wl_compositor, wl_shm,
// xdg_wm_base, one wl_output, wp_viewporter and
// wp_fractional_scale_manager_v1, configures every toplevel at once, and
// writes one line on standard output for each buffer a toplevel commits:
//   buffer WIDTH HEIGHT scale BUFFER_SCALE viewport WIDTH HEIGHT
// (viewport -1 -1 when the surface has no destination), so a test sees what
// the client chose.
//
// Options:
//   --socket NAME       the socket in XDG_RUNTIME_DIR (wayland-dlg)
//   --output-scale N    wl_output's integer scale (1)
//   --preferred N       the preferred scale in 120ths, sent to every
//                       wp_fractional_scale_v1 as soon as it is made (none)
//   --no-viewporter     leave wp_viewporter out
//   --no-fractional     leave wp_fractional_scale_manager_v1 out
#include <wayland-server.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "fractional-scale-server.h"
#include "viewporter-server.h"
#include "xdg-shell-server.h"

namespace {

// Runs a libwayland server whose state hangs on one heap-allocated Surface for each wl_surface.
// Attach, buffer scale and viewport destination only store pending values; a commit makes them
// current, reports a toplevel's buffer, releases it, sends the first configure and answers the
// frame callbacks. Surfaces, viewports and role resources point at one another, so their destroy
// handlers clear the pointers that would be left behind. The options are parsed before the globals
// are made, and the handlers read them later. Everything runs on the single event loop in main, so
// nothing is locked.
constexpr int kOutputWidth = 1024, kOutputHeight = 768;  // logical
// wl_output gives its refresh rate in thousandths of a hertz, so this is 60 Hz.
constexpr int kRefreshMilliHz = 60000;

struct Options {
  std::string socket = "wayland-dlg";
  int outputScale = 1;
  // 180 stands for a scale of 1.5, since 180 / 120 = 1.5; 0 means that no event is sent.
  uint32_t preferred = 0;
  bool viewporter = true;
  bool fractional = true;
};
Options options;

struct Viewport;

// Belongs to its wl_surface resource: made in create_surface and deleted in surfaceGone. The other
// resource pointers are borrowed and are null while there is no such object.
struct Surface {
  wl_resource* resource = nullptr;
  wl_resource* pendingBuffer = nullptr;
  // Tells a commit with a new attach from one without. A client may also attach null, and then
  // this is true while pendingBuffer is null.
  bool attached = false;
  // Unlike the buffer, the scale outlives a commit: it holds for later commits until the client
  // sets another.
  int32_t pendingScale = 1;
  int32_t scale = 1;
  Viewport* viewport = nullptr;
  wl_resource* xdgSurface = nullptr;
  wl_resource* toplevel = nullptr;
  wl_resource* popup = nullptr;
  // Keeps later commits from configuring again; a new xdg_surface starts over, since
  // xdgSurfaceGone clears it.
  bool configureSent = false;
  wl_list frames;  // wl_callback resources waiting for the next commit
};

// Belongs to its wp_viewport resource. The surface pointer turns null when the wl_surface goes
// first.
struct Viewport {
  Surface* surface = nullptr;
  // -1 is the protocol's own value for an unset destination, so a client that unsets it with -1 -1
  // needs no special case.
  int32_t pendingWidth = -1, pendingHeight = -1;
  int32_t width = -1, height = -1;
};

uint32_t nextSerial = 1;

// Serves a wl_surface and its role resources alike, as they carry the same pointer. For a role it
// gives null once the surface has gone, so role handlers have to check.
Surface* surfaceOf(wl_resource* resource) { return static_cast<Surface*>(wl_resource_get_user_data(resource)); }

// Destroying the resource also runs its destroy handler, so a client's request and a lost
// connection end in the same cleanup.
void destroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

// Regions: taken and forgotten.
const struct wl_region_interface kRegion {
  .destroy = destroyResource, .add = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
  .subtract = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
};

// Sends the role's configure first and the xdg_surface's last, because the latter closes the group
// and carries the serial. Without a role yet it returns with configureSent still false, so a later
// commit tries again.
void sendConfigure(Surface& s) {
  if (s.configureSent || s.xdgSurface == nullptr) return;
  if (s.toplevel != nullptr) {
    wl_array states;
    wl_array_init(&states);
    // A size of 0 by 0 leaves the choice to the client, which is what the tests want to see.
    xdg_toplevel_send_configure(s.toplevel, 0, 0, &states);
    wl_array_release(&states);
  } else if (s.popup != nullptr) {
    // A fixed 1 by 1 at the parent's origin; the positioner's wishes are not looked at.
    xdg_popup_send_configure(s.popup, 0, 0, 1, 1);
  } else {
    return;
  }
  xdg_surface_send_configure(s.xdgSurface, nextSerial++);
  s.configureSent = true;
}

// Scale and viewport are made current before the buffer is reported, so the line shows the state
// of this very commit. A toplevel that attaches 300 by 150 with buffer scale 1 and destination 200
// by 100 gives "buffer 300 150 scale 1 viewport 200 100".
void commit(wl_client*, wl_resource* resource) {
  Surface& s = *surfaceOf(resource);
  s.scale = s.pendingScale;
  if (s.viewport != nullptr) {
    s.viewport->width = s.viewport->pendingWidth;
    s.viewport->height = s.viewport->pendingHeight;
  }
  if (s.attached && s.pendingBuffer != nullptr) {
    // wl_shm_buffer_get gives null for a buffer that is not shared memory. Such a buffer, or one
    // on a popup, is not reported but is still released below.
    if (wl_shm_buffer* shm = wl_shm_buffer_get(s.pendingBuffer); shm != nullptr && s.toplevel != nullptr) {
      const int32_t viewportWidth = s.viewport ? s.viewport->width : -1;
      const int32_t viewportHeight = s.viewport ? s.viewport->height : -1;
      std::printf("buffer %d %d scale %d viewport %d %d\n", wl_shm_buffer_get_width(shm), wl_shm_buffer_get_height(shm),
                  s.scale, viewportWidth, viewportHeight);
      // Output to a pipe is held back in a block buffer, so without the flush a waiting test would
      // not see the line in time.
      std::fflush(stdout);
    }
    // Nothing is shown, so the buffer is free again at once.
    wl_buffer_send_release(s.pendingBuffer);
  }
  // An attach counts for one commit. Left set, the next commit would report and release the same
  // buffer again.
  s.attached = false;
  s.pendingBuffer = nullptr;
  sendConfigure(s);
  wl_resource* callback;
  wl_resource* next;
  // The safe form fetches the next entry beforehand, because destroying a callback takes it out of
  // this list.
  wl_resource_for_each_safe(callback, next, &s.frames) {
    wl_callback_send_done(callback, 0);
    wl_resource_destroy(callback);
  }
}

// Requests that do not bear on the report have empty handlers rather than none, since libwayland
// calls through this table and a null entry would end the process.
const struct wl_surface_interface kSurface {
  .destroy = destroyResource,
  .attach =
      [](wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t) {
        Surface& s = *surfaceOf(resource);
        s.pendingBuffer = buffer;
        s.attached = true;
      },
  .damage = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
  .frame =
      [](wl_client* client, wl_resource* resource, uint32_t id) {
        wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
        // The destroy handler unlinks the callback however it ends: answered by a commit, dropped
        // with its surface or lost with its client. wl_callback has no requests, hence no
        // implementation.
        wl_resource_set_implementation(callback, nullptr, nullptr,
                                       [](wl_resource* r) { wl_list_remove(wl_resource_get_link(r)); });
        // Inserting after the last entry appends, so callbacks are answered in the order they were
        // asked for.
        wl_list_insert(surfaceOf(resource)->frames.prev, wl_resource_get_link(callback));
      },
  .set_opaque_region = [](wl_client*, wl_resource*, wl_resource*) {},
  .set_input_region = [](wl_client*, wl_resource*, wl_resource*) {}, .commit = commit,
  .set_buffer_transform = [](wl_client*, wl_resource*, int32_t) {},
  .set_buffer_scale = [](wl_client*, wl_resource* resource,
                         int32_t scale) { surfaceOf(resource)->pendingScale = scale; },
  .damage_buffer = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
  .offset = [](wl_client*, wl_resource*, int32_t, int32_t) {},
};

void surfaceGone(wl_resource* resource) {
  Surface* s = surfaceOf(resource);
  // A client that goes leaves its resources destroyed in any order: the
  // roles and the viewport forget the surface first.
  if (s->viewport != nullptr) s->viewport->surface = nullptr;
  // From here on surfaceOf gives null for these roles, so their own destroy handlers leave the
  // deleted Surface alone.
  for (wl_resource* role : {s->xdgSurface, s->toplevel, s->popup}) {
    if (role != nullptr) wl_resource_set_user_data(role, nullptr);
  }
  wl_resource* callback;
  wl_resource* next;
  // Has to come before the delete: each callback unlinks itself from a list whose head lies inside
  // the Surface.
  wl_resource_for_each_safe(callback, next, &s->frames) wl_resource_destroy(callback);
  delete s;
}

const struct wl_compositor_interface kCompositor {
  .create_surface =
      [](wl_client* client, wl_resource* compositor, uint32_t id) {
        auto* s = new Surface;
        // The list head has no default value and must point at itself before frame inserts into it
        // or commit walks it.
        wl_list_init(&s->frames);
        // The surface takes the version the client bound wl_compositor with, as the protocol
        // expects of objects made from another.
        s->resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(compositor), id);
        wl_resource_set_implementation(s->resource, &kSurface, s, surfaceGone);
      },
  .create_region = [](wl_client* client, wl_resource*, uint32_t id) {
    wl_resource* region = wl_resource_create(client, &wl_region_interface, 1, id);
    wl_resource_set_implementation(region, &kRegion, nullptr, nullptr);
  },
};

// xdg-shell: every toplevel and popup is configured as it first commits.
const struct xdg_toplevel_interface kToplevel {
  .destroy = destroyResource, .set_parent = [](wl_client*, wl_resource*, wl_resource*) {},
  .set_title = [](wl_client*, wl_resource*, const char*) {}, .set_app_id = [](wl_client*, wl_resource*, const char*) {},
  .show_window_menu = [](wl_client*, wl_resource*, wl_resource*, uint32_t, int32_t, int32_t) {},
  .move = [](wl_client*, wl_resource*, wl_resource*, uint32_t) {},
  .resize = [](wl_client*, wl_resource*, wl_resource*, uint32_t, uint32_t) {},
  .set_max_size = [](wl_client*, wl_resource*, int32_t, int32_t) {},
  .set_min_size = [](wl_client*, wl_resource*, int32_t, int32_t) {}, .set_maximized = [](wl_client*, wl_resource*) {},
  .unset_maximized = [](wl_client*, wl_resource*) {}, .set_fullscreen = [](wl_client*, wl_resource*, wl_resource*) {},
  .unset_fullscreen = [](wl_client*, wl_resource*) {}, .set_minimized = [](wl_client*, wl_resource*) {},
};

// Grab and reposition are taken without an answer, so a popup keeps the place from its first
// configure.
const struct xdg_popup_interface kPopup {
  .destroy = destroyResource, .grab = [](wl_client*, wl_resource*, wl_resource*, uint32_t) {},
  .reposition = [](wl_client*, wl_resource*, wl_resource*, uint32_t) {},
};

// The roles point at the surface; each forgets it when it goes.
void toplevelGone(wl_resource* resource) {
  if (Surface* s = surfaceOf(resource)) s->toplevel = nullptr;
}
void popupGone(wl_resource* resource) {
  if (Surface* s = surfaceOf(resource)) s->popup = nullptr;
}
void xdgSurfaceGone(wl_resource* resource) {
  if (Surface* s = surfaceOf(resource)) {
    s->xdgSurface = nullptr;
    // The surface may be given another xdg_surface, which needs a first configure of its own.
    s->configureSent = false;
  }
}

// Taking a role only records it; the configure waits for the next commit, as xdg-shell prescribes.
// Acknowledgements are not compared with the serials sent.
const struct xdg_surface_interface kXdgSurface {
  .destroy = destroyResource,
  .get_toplevel =
      [](wl_client* client, wl_resource* resource, uint32_t id) {
        Surface* s = surfaceOf(resource);
        wl_resource* toplevel =
            wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
        wl_resource_set_implementation(toplevel, &kToplevel, s, toplevelGone);
        // The surface may have gone while its xdg_surface lived on. The toplevel is made even so,
        // because the client already uses the new id.
        if (s != nullptr) s->toplevel = toplevel;
      },
  .get_popup =
      [](wl_client* client, wl_resource* resource, uint32_t id, wl_resource*, wl_resource*) {
        Surface* s = surfaceOf(resource);
        wl_resource* popup = wl_resource_create(client, &xdg_popup_interface, wl_resource_get_version(resource), id);
        wl_resource_set_implementation(popup, &kPopup, s, popupGone);
        if (s != nullptr) s->popup = popup;
      },
  .set_window_geometry = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
  .ack_configure = [](wl_client*, wl_resource*, uint32_t) {},
};

// Keeps no state, because the popup configure is the same whatever is asked for here.
const struct xdg_positioner_interface kPositioner {
  .destroy = destroyResource, .set_size = [](wl_client*, wl_resource*, int32_t, int32_t) {},
  .set_anchor_rect = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
  .set_anchor = [](wl_client*, wl_resource*, uint32_t) {}, .set_gravity = [](wl_client*, wl_resource*, uint32_t) {},
  .set_constraint_adjustment = [](wl_client*, wl_resource*, uint32_t) {},
  .set_offset = [](wl_client*, wl_resource*, int32_t, int32_t) {}, .set_reactive = [](wl_client*, wl_resource*) {},
  .set_parent_size = [](wl_client*, wl_resource*, int32_t, int32_t) {},
  .set_parent_configure = [](wl_client*, wl_resource*, uint32_t) {},
};

// The pong handler can be empty, as no ping is sent.
const struct xdg_wm_base_interface kWmBase {
  .destroy = destroyResource,
  .create_positioner =
      [](wl_client* client, wl_resource* resource, uint32_t id) {
        wl_resource* positioner =
            wl_resource_create(client, &xdg_positioner_interface, wl_resource_get_version(resource), id);
        wl_resource_set_implementation(positioner, &kPositioner, nullptr, nullptr);
      },
  .get_xdg_surface =
      [](wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surface) {
        Surface* s = surfaceOf(surface);
        // The role is still open here: sendConfigure stays silent until get_toplevel or get_popup
        // has followed.
        s->xdgSurface = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
        wl_resource_set_implementation(s->xdgSurface, &kXdgSurface, s, xdgSurfaceGone);
      },
  .pong = [](wl_client*, wl_resource*, uint32_t) {},
};

// Viewports and fractional scales.
const struct wp_viewport_interface kViewport {
  .destroy = destroyResource,
  .set_source = [](wl_client*, wl_resource*, wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) {},
  .set_destination = [](wl_client*, wl_resource* resource, int32_t width, int32_t height) {
    auto* v = static_cast<Viewport*>(wl_resource_get_user_data(resource));
    // Stored on the viewport only; it reaches the report with the surface's next commit.
    v->pendingWidth = width;
    v->pendingHeight = height;
  },
};

const struct wp_viewporter_interface kViewporter {
  .destroy = destroyResource, .get_viewport = [](wl_client* client, wl_resource*, uint32_t id, wl_resource* surface) {
    auto* v = new Viewport;
    v->surface = surfaceOf(surface);
    // Linked both ways, since either may go first: surfaceGone clears the viewport's pointer, and
    // the handler below clears the surface's.
    v->surface->viewport = v;
    wl_resource* resource = wl_resource_create(client, &wp_viewport_interface, 1, id);
    wl_resource_set_implementation(resource, &kViewport, v, [](wl_resource* r) {
      auto* gone = static_cast<Viewport*>(wl_resource_get_user_data(r));
      if (gone->surface != nullptr) gone->surface->viewport = nullptr;
      delete gone;
    });
  },
};

const struct wp_fractional_scale_v1_interface kFractionalScale { .destroy = destroyResource };

const struct wp_fractional_scale_manager_v1_interface kFractionalManager {
  .destroy = destroyResource, .get_fractional_scale = [](wl_client* client, wl_resource*, uint32_t id, wl_resource*) {
    wl_resource* resource = wl_resource_create(client, &wp_fractional_scale_v1_interface, 1, id);
    wl_resource_set_implementation(resource, &kFractionalScale, nullptr, nullptr);
    // Sent at once, so the client can know the scale before it draws. The surface argument is
    // ignored: each one gets the same value.
    if (options.preferred > 0) wp_fractional_scale_v1_send_preferred_scale(resource, options.preferred);
  },
};

// Binds a global that keeps nothing for its clients, hence no user data and no destroy handler.
// The version is the one the client asked for, and objects made from the resource may take it
// over.
template <class Implementation>
void bindWith(wl_client* client, const wl_interface* interface, const Implementation* implementation, uint32_t version,
              uint32_t id) {
  wl_resource* resource = wl_resource_create(client, interface, static_cast<int>(version), id);
  wl_resource_set_implementation(resource, implementation, nullptr, nullptr);
}

// Describes the output as soon as a client binds it; done comes last because it tells the client
// that the set is complete.
void bindOutput(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource* output = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(output, nullptr, nullptr, nullptr);
  wl_output_send_geometry(output, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "dlg", "test", WL_OUTPUT_TRANSFORM_NORMAL);
  // The mode is in physical pixels: with an output scale of 2 it is 2048 by 1536, so the logical
  // size stays 1024 by 768.
  wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, kOutputWidth * options.outputScale,
                      kOutputHeight * options.outputScale, kRefreshMilliHz);
  // Scale and done came with version 2 of wl_output; a client bound at version 1 does not know
  // these events.
  if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(output, options.outputScale);
  if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(output);
}

bool parse(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // An option that lacks its value, such as a final --socket, matches no branch and is refused
    // as unknown.
    const bool hasValue = i + 1 < argc;
    if (option == "--socket" && hasValue) {
      options.socket = argv[++i];
    } else if (option == "--output-scale" && hasValue) {
      options.outputScale = std::atoi(argv[++i]);
    } else if (option == "--preferred" && hasValue) {
      // Text without leading digits gives 0, the same as leaving the option out.
      options.preferred = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (option == "--no-viewporter") {
      options.viewporter = false;
    } else if (option == "--no-fractional") {
      options.fractional = false;
    } else {
      std::fprintf(stderr, "wayland_test_compositor: unknown option %s\n", option.c_str());
      return false;
    }
  }
  // atoi gives 0 for a word that is no number, so this turns down such input along with zero and
  // negative scales.
  return options.outputScale >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Status 2 stands for bad options, 1 for a display or socket that could not be set up.
  if (!parse(argc, argv)) return 2;
  wl_display* display = wl_display_create();
  if (display == nullptr || wl_display_add_socket(display, options.socket.c_str()) != 0) {
    std::fprintf(stderr, "wayland_test_compositor: cannot open the socket %s\n", options.socket.c_str());
    return 1;
  }
  // Adds the wl_shm global and its pools, which is what lets commit read a buffer's width and
  // height.
  wl_display_init_shm(display);
  // 4 is the highest version a client can bind, which brings damage_buffer but not offset, a
  // request of version 5.
  wl_global_create(display, &wl_compositor_interface, 4, nullptr,
                   [](wl_client* client, void*, uint32_t version, uint32_t id) {
                     bindWith(client, &wl_compositor_interface, &kCompositor, version, id);
                   });
  wl_global_create(display, &xdg_wm_base_interface, 2, nullptr,
                   [](wl_client* client, void*, uint32_t version, uint32_t id) {
                     bindWith(client, &xdg_wm_base_interface, &kWmBase, version, id);
                   });
  wl_global_create(display, &wl_output_interface, 2, nullptr, bindOutput);
  // A global left out is not announced, so the client meets a compositor without the extension and
  // has to manage without it.
  if (options.viewporter) {
    wl_global_create(display, &wp_viewporter_interface, 1, nullptr,
                     [](wl_client* client, void*, uint32_t version, uint32_t id) {
                       bindWith(client, &wp_viewporter_interface, &kViewporter, version, id);
                     });
  }
  if (options.fractional) {
    wl_global_create(display, &wp_fractional_scale_manager_v1_interface, 1, nullptr,
                     [](wl_client* client, void*, uint32_t version, uint32_t id) {
                       bindWith(client, &wp_fractional_scale_manager_v1_interface, &kFractionalManager, version, id);
                     });
  }
  wl_display_run(display);
  wl_display_destroy(display);
  return 0;
}
