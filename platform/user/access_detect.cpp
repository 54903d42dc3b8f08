// Whether anybody listens: the environment first, then the session bus. The
// order is the one other toolkits follow: DLG_ACCESSIBILITY=1/0 decides
// alone; NO_AT_BRIDGE=1 means off; AT_SPI_BUS_ADDRESS means an accessibility
// bus is there; without a session bus nobody can listen; with one, the
// accessibility bus's owner is asked whether a screen reader or another
// client turned it on. libdbus is opened at run time, only when there is a
// session bus to ask, and never allowed to start a bus of its own (the
// connection is opened by address, and no call auto-starts a service).
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/event_loop.h"
#include "kernel/runtime_library.h"
#include "user/access_hub.h"

namespace layer {
namespace {

// The few libdbus types and calls used, declared as its documentation gives
// them; the structures are only ever handled through pointers to room big
// enough for them.
using DBusBool = uint32_t;
struct DBusConnection;
struct DBusMessage;
struct DBusErrorRoom {
  const char* name;
  const char* message;
  unsigned bits;
  void* padding;
};
struct DBusIterRoom {
  alignas(void*) unsigned char room[128];
};
constexpr int kTypeInvalid = 0;
constexpr int kTypeBoolean = 'b';
constexpr int kTypeString = 's';
constexpr int kTypeVariant = 'v';
constexpr int kTypeArray = 'a';
constexpr int kTypeDictEntry = 'e';
constexpr int kTypeDictEntryOpen = '{';
constexpr int kReplyTimeoutMs = 500;

struct DBusCalls {
  void (*errorInit)(DBusErrorRoom*);
  void (*errorFree)(DBusErrorRoom*);
  DBusConnection* (*openPrivate)(const char*, DBusErrorRoom*);
  DBusBool (*busRegister)(DBusConnection*, DBusErrorRoom*);
  void (*setExitOnDisconnect)(DBusConnection*, DBusBool);
  void (*close)(DBusConnection*);
  void (*unrefConnection)(DBusConnection*);
  DBusMessage* (*newMethodCall)(const char*, const char*, const char*, const char*);
  DBusBool (*appendArgs)(DBusMessage*, int, ...);
  void (*setAutoStart)(DBusMessage*, DBusBool);
  DBusMessage* (*sendAndBlock)(DBusConnection*, DBusMessage*, int, DBusErrorRoom*);
  void (*unrefMessage)(DBusMessage*);
  void (*addMatch)(DBusConnection*, const char*, DBusErrorRoom*);
  DBusBool (*unixFd)(DBusConnection*, int*);
  DBusBool (*readWrite)(DBusConnection*, int);
  DBusMessage* (*popMessage)(DBusConnection*);
  DBusBool (*isSignal)(DBusMessage*, const char*, const char*);
  DBusBool (*iterInit)(DBusMessage*, DBusIterRoom*);
  int (*iterArgType)(DBusIterRoom*);
  void (*iterRecurse)(DBusIterRoom*, DBusIterRoom*);
  DBusBool (*iterNext)(DBusIterRoom*);
  void (*iterBasic)(DBusIterRoom*, void*);
};

const DBusCalls* openLibdbus() {
  static const DBusCalls* const opened = [] {
    static DBusCalls calls;
    return openRuntimeCalls("libdbus-1.so.3", calls, [](void* library, DBusCalls& into) {
      return resolveRuntimeCall(library, "dbus_error_init", into.errorInit) &&
             resolveRuntimeCall(library, "dbus_error_free", into.errorFree) &&
             resolveRuntimeCall(library, "dbus_connection_open_private", into.openPrivate) &&
             resolveRuntimeCall(library, "dbus_bus_register", into.busRegister) &&
             resolveRuntimeCall(library, "dbus_connection_set_exit_on_disconnect", into.setExitOnDisconnect) &&
             resolveRuntimeCall(library, "dbus_connection_close", into.close) &&
             resolveRuntimeCall(library, "dbus_connection_unref", into.unrefConnection) &&
             resolveRuntimeCall(library, "dbus_message_new_method_call", into.newMethodCall) &&
             resolveRuntimeCall(library, "dbus_message_append_args", into.appendArgs) &&
             resolveRuntimeCall(library, "dbus_message_set_auto_start", into.setAutoStart) &&
             resolveRuntimeCall(library, "dbus_connection_send_with_reply_and_block", into.sendAndBlock) &&
             resolveRuntimeCall(library, "dbus_message_unref", into.unrefMessage) &&
             resolveRuntimeCall(library, "dbus_bus_add_match", into.addMatch) &&
             resolveRuntimeCall(library, "dbus_connection_get_unix_fd", into.unixFd) &&
             resolveRuntimeCall(library, "dbus_connection_read_write", into.readWrite) &&
             resolveRuntimeCall(library, "dbus_connection_pop_message", into.popMessage) &&
             resolveRuntimeCall(library, "dbus_message_is_signal", into.isSignal) &&
             resolveRuntimeCall(library, "dbus_message_iter_init", into.iterInit) &&
             resolveRuntimeCall(library, "dbus_message_iter_get_arg_type", into.iterArgType) &&
             resolveRuntimeCall(library, "dbus_message_iter_recurse", into.iterRecurse) &&
             resolveRuntimeCall(library, "dbus_message_iter_next", into.iterNext) &&
             resolveRuntimeCall(library, "dbus_message_iter_get_basic", into.iterBasic);
    });
  }();
  return opened;
}

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The session bus's address, without ever starting one: the variable, else
// the per-user socket that systemd and dbus-user-session provide.
std::string sessionBusAddress() {
  if (const char* address = setting("DBUS_SESSION_BUS_ADDRESS")) return address;
  const char* runtime = setting("XDG_RUNTIME_DIR");
  if (runtime == nullptr) return {};
  std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
  return "unix:path=" + socket;
}

DBusConnection* connection = nullptr;
WatchId watch = 0;

DBusConnection* connectSessionBus(const DBusCalls& dbus) {
  const std::string address = sessionBusAddress();
  if (address.empty()) return nullptr;
  DBusErrorRoom error{};
  dbus.errorInit(&error);
  DBusConnection* bus = dbus.openPrivate(address.c_str(), &error);
  if (bus != nullptr && !dbus.busRegister(bus, &error)) {
    dbus.close(bus);
    dbus.unrefConnection(bus);
    bus = nullptr;
  }
  dbus.errorFree(&error);
  if (bus != nullptr) dbus.setExitOnDisconnect(bus, 0);
  return bus;
}

// Sends a call that must not start any service, and waits briefly.
DBusMessage* callBus(const DBusCalls& dbus, DBusMessage* call) {
  dbus.setAutoStart(call, 0);
  DBusErrorRoom error{};
  dbus.errorInit(&error);
  DBusMessage* reply = dbus.sendAndBlock(connection, call, kReplyTimeoutMs, &error);
  dbus.errorFree(&error);
  dbus.unrefMessage(call);
  return reply;
}

bool firstBoolean(const DBusCalls& dbus, DBusMessage* reply) {
  DBusIterRoom iter{};
  if (!dbus.iterInit(reply, &iter)) return false;
  DBusIterRoom inner{};
  while (dbus.iterArgType(&iter) == kTypeVariant) {
    dbus.iterRecurse(&iter, &inner);
    iter = inner;
  }
  if (dbus.iterArgType(&iter) != kTypeBoolean) return false;
  DBusBool value = 0;
  dbus.iterBasic(&iter, &value);
  return value != 0;
}

bool nameHasOwner(const DBusCalls& dbus, const char* name) {
  DBusMessage* call =
      dbus.newMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
  if (call == nullptr) return false;
  dbus.appendArgs(call, kTypeString, &name, kTypeInvalid);
  DBusMessage* reply = callBus(dbus, call);
  if (reply == nullptr) return false;
  bool owned = firstBoolean(dbus, reply);
  dbus.unrefMessage(reply);
  return owned;
}

bool statusProperty(const DBusCalls& dbus, const char* property) {
  DBusMessage* call = dbus.newMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get");
  if (call == nullptr) return false;
  const char* interface = "org.a11y.Status";
  dbus.appendArgs(call, kTypeString, &interface, kTypeString, &property, kTypeInvalid);
  DBusMessage* reply = callBus(dbus, call);
  if (reply == nullptr) return false;
  bool on = firstBoolean(dbus, reply);
  dbus.unrefMessage(reply);
  return on;
}

// Asks the accessibility bus's owner; a Get on it while nobody owns the name
// would start the launcher, so the owner is looked for first.
bool statusSaysOn(const DBusCalls& dbus) {
  if (!nameHasOwner(dbus, "org.a11y.Bus")) return false;
  return statusProperty(dbus, "IsEnabled") || statusProperty(dbus, "ScreenReaderEnabled");
}

// A PropertiesChanged of org.a11y.Status that turns one of its two
// properties on. Its arguments: the interface, a{sv} of changes, as.
bool turnsOn(const DBusCalls& dbus, DBusMessage* signal) {
  DBusIterRoom iter{};
  if (!dbus.iterInit(signal, &iter) || dbus.iterArgType(&iter) != kTypeString) return false;
  const char* interface = nullptr;
  dbus.iterBasic(&iter, &interface);
  if (interface == nullptr || std::strcmp(interface, "org.a11y.Status") != 0) return false;
  if (!dbus.iterNext(&iter) || dbus.iterArgType(&iter) != kTypeArray) return false;
  DBusIterRoom entries{};
  dbus.iterRecurse(&iter, &entries);
  while (dbus.iterArgType(&entries) == kTypeDictEntry || dbus.iterArgType(&entries) == kTypeDictEntryOpen) {
    DBusIterRoom entry{};
    dbus.iterRecurse(&entries, &entry);
    const char* key = nullptr;
    if (dbus.iterArgType(&entry) == kTypeString) dbus.iterBasic(&entry, &key);
    if (key != nullptr && (std::strcmp(key, "IsEnabled") == 0 || std::strcmp(key, "ScreenReaderEnabled") == 0) &&
        dbus.iterNext(&entry)) {
      DBusIterRoom value{};
      dbus.iterRecurse(&entry, &value);
      DBusBool on = 0;
      if (dbus.iterArgType(&value) == kTypeBoolean) dbus.iterBasic(&value, &on);
      if (on) return true;
    }
    if (!dbus.iterNext(&entries)) break;
  }
  return false;
}

void stopWatching(const DBusCalls& dbus) {
  if (watch != 0) unwatchFd(watch);
  watch = 0;
  if (connection != nullptr) {
    dbus.close(connection);
    dbus.unrefConnection(connection);
  }
  connection = nullptr;
}

void readStatusSignals(const DBusCalls& dbus) {
  if (!dbus.readWrite(connection, 0)) {
    stopWatching(dbus);
    return;
  }
  bool load = false;
  while (DBusMessage* message = dbus.popMessage(connection)) {
    if (dbus.isSignal(message, "org.freedesktop.DBus.Properties", "PropertiesChanged")) {
      load = load || turnsOn(dbus, message);
    } else if (dbus.isSignal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
      // The accessibility bus came up later than the program: ask it now.
      load = true;
    }
    dbus.unrefMessage(message);
  }
  if (load && statusSaysOn(dbus)) {
    stopWatching(dbus);
    loadAccessModule();
  }
}

}  // namespace

AccessDecision decideAccess() {
  if (const char* forced = setting("DLG_ACCESSIBILITY")) {
    return std::strcmp(forced, "0") == 0 ? AccessDecision::Never : AccessDecision::Load;
  }
  if (const char* noBridge = setting("NO_AT_BRIDGE"); noBridge && std::strcmp(noBridge, "1") == 0) {
    return AccessDecision::Never;
  }
  if (setting("AT_SPI_BUS_ADDRESS") != nullptr) return AccessDecision::Load;
  if (sessionBusAddress().empty()) return AccessDecision::Never;
  const DBusCalls* dbus = openLibdbus();
  if (dbus == nullptr) return AccessDecision::Never;
  connection = connectSessionBus(*dbus);
  if (connection == nullptr) return AccessDecision::Never;
  if (statusSaysOn(*dbus)) {
    stopWatching(*dbus);
    return AccessDecision::Load;
  }
  return AccessDecision::NotNow;
}

void watchForAccessLater() {
  const DBusCalls* dbus = openLibdbus();
  if (dbus == nullptr || connection == nullptr) return;
  DBusErrorRoom error{};
  dbus->errorInit(&error);
  dbus->addMatch(connection,
                 "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
                 "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'",
                 &error);
  dbus->errorFree(&error);
  dbus->errorInit(&error);
  dbus->addMatch(connection,
                 "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                 "member='NameOwnerChanged',arg0='org.a11y.Bus'",
                 &error);
  dbus->errorFree(&error);
  int fd = -1;
  if (!dbus->unixFd(connection, &fd)) {
    stopWatching(*dbus);
    return;
  }
  watch = watchFd(fd, POLLIN, [dbus](short) { readStatusSignals(*dbus); });
  // A signal may have arrived while the matches were being added.
  readStatusSignals(*dbus);
  if (connection == nullptr) return;
  // A reader that turned the status on after decideAccess asked, but before
  // the matches were in place, sent its signal to nobody: ask once more now
  // that every later change reaches us.
  if (statusSaysOn(*dbus)) {
    stopWatching(*dbus);
    loadAccessModule();
  }
}

}  // namespace layer
