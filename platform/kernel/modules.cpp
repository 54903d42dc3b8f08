// LoadLibraryA, GetProcAddress and friends. A module is one of three things:
// the program itself (GetModuleHandleA(NULL), the instance the resource
// lookups accept), a Linux shared object opened with dlopen from a path on
// the c: drive (or a bare name found beside the program or in c:\windows),
// or a module built into the layer, such as comctl32.dll, whose entry points
// are registered by the code that implements them.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "kernel/modules.h"

namespace layer {
namespace {

constexpr DWORD kErrorInsufficientBuffer = 122;  // ERROR_INSUFFICIENT_BUFFER
constexpr const char* kSystemDirectory = "c:\\windows\\";

struct BuiltInModule {
  std::string name;  // as registered, e.g. "comctl32.dll"
  std::vector<std::pair<std::string, FARPROC>> entries;
};

struct ModuleTable {
  std::vector<std::unique_ptr<BuiltInModule>> builtIns;
  std::map<void*, int> loaded;  // dlopen handle -> LoadLibraryA count
};

ModuleTable& modules() {
  static auto* table = new ModuleTable;  // lives as long as the process
  return *table;
}

// The program's own module handle: an address no other module can have.
char programModuleTag;
HMODULE programModule() { return reinterpret_cast<HMODULE>(&programModuleTag); }

std::string baseName(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool sameModuleName(const std::string& a, const std::string& b) {
  if (lstrcmpiA(a.c_str(), b.c_str()) == 0) return true;
  // "comctl32" names "comctl32.dll" too.
  return lstrcmpiA((a + ".dll").c_str(), b.c_str()) == 0 || lstrcmpiA(a.c_str(), (b + ".dll").c_str()) == 0;
}

BuiltInModule* findBuiltIn(HMODULE handle) {
  for (auto& module : modules().builtIns) {
    if (reinterpret_cast<HMODULE>(module.get()) == handle) return module.get();
  }
  return nullptr;
}

BuiltInModule* findBuiltInByName(const std::string& name) {
  for (auto& module : modules().builtIns) {
    if (sameModuleName(name, module->name)) return module.get();
  }
  return nullptr;
}

bool hasDirectory(const std::string& name) { return name.find_first_of("\\/:") != std::string::npos; }

// Where a name the program gave lies on this system, or false.
bool resolveLibraryPath(const std::string& name, std::string& path) {
  if (hasDirectory(name)) return mapDrivePath(name, path);
  // A bare name: beside the program first, then in the system directory.
  std::string besideProgram = programDirectory() + "/" + name;
  if (access(besideProgram.c_str(), R_OK) == 0) {
    path = besideProgram;
    return true;
  }
  return mapDrivePath(kSystemDirectory + name, path);
}

bool isLoaded(HMODULE handle) { return modules().loaded.count(reinterpret_cast<void*>(handle)) != 0; }

}  // namespace

void registerBuiltInModule(const char* name, std::initializer_list<BuiltInEntry> entries) {
  BuiltInModule* module = findBuiltInByName(name);
  if (module == nullptr) {
    modules().builtIns.push_back(std::make_unique<BuiltInModule>());
    module = modules().builtIns.back().get();
    module->name = name;
  }
  for (const BuiltInEntry& entry : entries) module->entries.emplace_back(entry.first, entry.second);
}

}  // namespace layer

using namespace layer;

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string name = fileName;
  if (BuiltInModule* builtIn = findBuiltInByName(baseName(name))) return reinterpret_cast<HMODULE>(builtIn);
  std::string path;
  if (!resolveLibraryPath(name, path)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  ++modules().loaded[handle];
  return reinterpret_cast<HMODULE>(handle);
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  if (findBuiltIn(module) || module == programModule()) return TRUE;
  auto it = modules().loaded.find(reinterpret_cast<void*>(module));
  if (it == modules().loaded.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  dlclose(it->first);
  if (--it->second == 0) modules().loaded.erase(it);
  return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  if (procName == nullptr || IS_INTRESOURCE(procName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);  // exports by ordinal are not supported
    return nullptr;
  }
  if (BuiltInModule* builtIn = findBuiltIn(module)) {
    for (const auto& [name, proc] : builtIn->entries) {
      if (name == procName) return proc;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* handle = nullptr;
  if (module == nullptr) {
    // No module is no module: a missing library must not turn into a search
    // of everything else loaded in the process for a procedure of that name.
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (module == programModule()) {
    handle = RTLD_DEFAULT;
  } else if (isLoaded(module)) {
    handle = reinterpret_cast<void*>(module);
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* symbol = dlsym(handle, procName);
  if (symbol == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName == nullptr) return programModule();
  if (BuiltInModule* builtIn = findBuiltInByName(baseName(moduleName))) return reinterpret_cast<HMODULE>(builtIn);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  std::string path;
  if (module == nullptr || module == programModule()) {
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) path.assign(exe, static_cast<size_t>(length));
  } else if (isLoaded(module)) {
    link_map* map = nullptr;
    if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) == 0 && map) path = map->l_name;
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Too small a buffer gets the truncated, terminated name and its size.
  if (path.size() >= size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(kErrorInsufficientBuffer);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
