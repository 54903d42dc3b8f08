// The module's entry point. It gives ATK what a toolkit must (the root
// object, its name, the global event and key listeners), brings the AT-SPI
// bridge up, and drives GLib's main context from the layer's own poll loop:
// the layer adds the context's descriptors to its poll and lets GLib run
// what became ready, so there is still one thread and one place to wait.
#include "access/module_state.h"

#include <atk-bridge.h>
#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace layer::access {
namespace {

const Host* theHost = nullptr;

// ---- Global event listeners: "Gtk:AtkObject:state-change" (a signal of a
// type) or "window:activate" (a signal of the AtkWindow interface), as the
// bridge asks for them, become emission hooks on those signals.

struct Hook {
  guint signal;
  gulong hook;
};

std::map<guint, Hook>& hooks() {
  static auto* all = new std::map<guint, Hook>;
  return *all;
}

guint nextListenerId = 1;

guint addGlobalListener(GSignalEmissionHook listener, const gchar* eventType) {
  gchar** parts = g_strsplit(eventType, ":", 3);
  GType type = 0;
  const gchar* signalName = nullptr;
  const guint count = g_strv_length(parts);
  if (count == 2 && g_strcmp0(parts[0], "window") == 0) {
    type = ATK_TYPE_WINDOW;
    signalName = parts[1];
  } else if (count == 3) {
    type = g_type_from_name(parts[1]);
    signalName = parts[2];
  }
  guint id = 0;
  if (type != 0 && signalName != nullptr) {
    // The signals exist once the class or interface is loaded.
    gpointer klass = G_TYPE_IS_INTERFACE(type) ? g_type_default_interface_ref(type) : g_type_class_ref(type);
    const guint signal = g_signal_lookup(signalName, type);
    if (signal != 0) {
      id = nextListenerId++;
      hooks()[id] = Hook{signal, g_signal_add_emission_hook(signal, 0, listener, nullptr, nullptr)};
    }
    (void)klass;  // kept loaded for as long as the hook may fire
  }
  g_strfreev(parts);
  return id;
}

void removeGlobalListener(guint id) {
  auto found = hooks().find(id);
  if (found == hooks().end()) return;
  g_signal_remove_emission_hook(found->second.signal, found->second.hook);
  hooks().erase(found);
}

// ---- Key listeners: every key the display reports is offered to them
// before the window manager acts on it.

struct KeyListener {
  AtkKeySnoopFunc function;
  gpointer data;
};

std::map<guint, KeyListener>& keyListeners() {
  static auto* all = new std::map<guint, KeyListener>;
  return *all;
}

guint addKeyListener(AtkKeySnoopFunc listener, gpointer data) {
  const guint id = nextListenerId++;
  keyListeners()[id] = KeyListener{listener, data};
  return id;
}

void removeKeyListener(guint id) { keyListeners().erase(id); }

AtkObject* getRoot() { return applicationNode(); }
const gchar* toolkitName() { return "dlgplatform"; }
const gchar* toolkitVersion() { return DLG_ACCESS_VERSION; }

void installToolkit() {
  auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  util->add_global_event_listener = addGlobalListener;
  util->remove_global_event_listener = removeGlobalListener;
  util->add_key_event_listener = addKeyListener;
  util->remove_key_event_listener = removeKeyListener;
  util->get_root = getRoot;
  util->get_toolkit_name = toolkitName;
  util->get_toolkit_version = toolkitVersion;
}

// The X keysym of the key, which is what key listeners compare: the
// display's own, else one made from the virtual key (the headless display).
guint keysymOf(const KeyReport& key) {
  if (key.symbol != 0) return key.symbol;
  const UINT vk = key.virtualKey;
  if (vk >= 'A' && vk <= 'Z') return key.shift ? vk : vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') return vk;
  if (vk >= VK_F1 && vk <= VK_F1 + 11) return 0xFFBE + (vk - VK_F1);
  switch (vk) {
    case VK_BACK: return 0xFF08;
    case VK_TAB: return key.shift ? 0xFE20 : 0xFF09;
    case VK_RETURN: return 0xFF0D;
    case VK_ESCAPE: return 0xFF1B;
    case VK_SPACE: return 0x20;
    case VK_PRIOR: return 0xFF55;
    case VK_NEXT: return 0xFF56;
    case VK_END: return 0xFF57;
    case VK_HOME: return 0xFF50;
    case VK_LEFT: return 0xFF51;
    case VK_UP: return 0xFF52;
    case VK_RIGHT: return 0xFF53;
    case VK_DOWN: return 0xFF54;
    case VK_INSERT: return 0xFF63;
    case VK_DELETE: return 0xFFFF;
    case VK_SHIFT: return 0xFFE1;
    case VK_CONTROL: return 0xFFE3;
    case VK_MENU: return 0xFFE9;
    default: break;
  }
  const unsigned char first = key.text && key.text[0] ? static_cast<unsigned char>(key.text[0]) : 0;
  return first;
}

bool offerKey(const KeyReport& key) {
  if (keyListeners().empty()) return false;
  const std::string text = toUtf8(key.text ? key.text : "");
  AtkKeyEventStruct event{};
  event.type = key.down ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
  event.state = (key.shift ? 1u : 0u) | (key.control ? 4u : 0u) | (key.alt ? 8u : 0u);
  event.keyval = keysymOf(key);
  event.length = static_cast<gint>(text.size());
  event.string = const_cast<gchar*>(text.c_str());
  event.keycode = static_cast<guint16>(key.hardwareCode);
  event.timestamp = key.time;
  // Copy: a listener may remove itself.
  std::vector<KeyListener> listeners;
  for (auto& [id, listener] : keyListeners()) listeners.push_back(listener);
  bool consumed = false;
  for (const KeyListener& listener : listeners) {
    if (listener.function(&event, listener.data)) consumed = true;
  }
  return consumed;
}

// ---- GLib's main context inside the layer's poll.

GMainContext* context = nullptr;
std::vector<GPollFD> glibFds;
gint glibPriority = 0;
bool prepared = false;

void preparePoll(pollfd* fds, int capacity, int* count, int* timeoutMs) {
  *count = 0;
  prepared = false;
  g_main_context_prepare(context, &glibPriority);
  gint timeout = -1;
  gint wanted =
      g_main_context_query(context, glibPriority, &timeout, glibFds.data(), static_cast<gint>(glibFds.size()));
  if (wanted > static_cast<gint>(glibFds.size())) {
    glibFds.resize(static_cast<size_t>(wanted));
    wanted = g_main_context_query(context, glibPriority, &timeout, glibFds.data(), wanted);
  }
  const int used = std::min<int>(wanted, capacity);
  for (int i = 0; i < used; ++i) {
    fds[i] = pollfd{glibFds[static_cast<size_t>(i)].fd, static_cast<short>(glibFds[static_cast<size_t>(i)].events), 0};
  }
  *count = used;
  if (timeout >= 0 && (*timeoutMs < 0 || timeout < *timeoutMs)) *timeoutMs = timeout;
  prepared = true;
}

bool dispatchPoll(const pollfd* fds, int count) {
  if (!prepared) return false;
  prepared = false;
  for (int i = 0; i < count; ++i) glibFds[static_cast<size_t>(i)].revents = static_cast<gushort>(fds[i].revents);
  if (!g_main_context_check(context, glibPriority, glibFds.data(), count)) return false;
  g_main_context_dispatch(context);
  return true;
}

void report(Change change, HWND window, LPARAM detail) { reportChange(change, window, detail); }

const Module kModule{report, offerKey, preparePoll, dispatchPoll};

constexpr int kRegistryTimeoutMs = 2000;
constexpr int kSettleIterations = 64;

void runWhatIsReady() {
  for (int i = 0; i < kSettleIterations && g_main_context_iteration(context, FALSE); ++i) {}
}

// One call to the registry, answered after everything sent to it before.
void roundTripToRegistry(DBusConnection* bus) {
  DBusMessage* call = dbus_message_new_method_call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                   "org.a11y.atspi.Registry", "GetRegisteredEvents");
  if (call == nullptr) return;
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kRegistryTimeoutMs, nullptr);
  dbus_message_unref(call);
  if (reply != nullptr) dbus_message_unref(reply);
}

// The bridge registers the program with the registry and then asks which
// events anybody listens to, each step waiting for the answer to the one
// before it on GLib's context; until the last answer is in it sends no
// event. The registry answers in order, so a call of our own behind each
// step is answered after it, and running the context then lets the bridge
// take the answer in: after two such steps it knows its listeners.
void waitForListenerList() {
  DBusConnection* bus = atspi_get_a11y_bus();
  if (bus == nullptr) return;
  runWhatIsReady();  // sends the registration
  roundTripToRegistry(bus);
  runWhatIsReady();  // takes the registration's answer in, asks for the listeners
  roundTripToRegistry(bus);
  runWhatIsReady();  // takes the listeners in
}

// The module comes after the first window showed, so what a reader would
// have heard by then is said now: which window is active, what has the focus.
void announceWhatIsThere() {
  if (HWND active = host().getActiveWindow()) reportChange(Change::Activated, active, 0);
  if (HWND focus = host().getFocus()) reportChange(Change::FocusMoved, focus, 0);
}

}  // namespace

const Host& host() { return *theHost; }

}  // namespace layer::access

using namespace layer::access;

extern "C" __attribute__((visibility("default"))) const Module* dlgAccessStart(const Host* given) {
  if (given == nullptr || given->version != kInterfaceVersion) return nullptr;
  theHost = given;
  installToolkit();
  context = g_main_context_default();
  g_main_context_acquire(context);
  glibFds.resize(8);
  // The bridge stays away while this is set; the layer decided already.
  unsetenv("NO_AT_BRIDGE");
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return nullptr;
  waitForListenerList();
  announceWhatIsThere();
  return &kModule;
}
