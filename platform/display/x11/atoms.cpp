#include "display/x11/atoms.h"

#include <iterator>

namespace layer::x11 {

bool internAtoms(::Display* connection, Atoms& atoms) {
#define DLG_X11_ATOM_NAME(member, name) const_cast<char*>(name),
  char* names[] = {DLG_X11_ATOMS(DLG_X11_ATOM_NAME)};
#undef DLG_X11_ATOM_NAME
#define DLG_X11_ATOM_SLOT(member, name) &atoms.member,
  ::Atom* slots[] = {DLG_X11_ATOMS(DLG_X11_ATOM_SLOT)};
#undef DLG_X11_ATOM_SLOT
  constexpr int count = static_cast<int>(std::size(names));
  ::Atom values[count];
  if (!XInternAtoms(connection, names, count, kXFalse, values)) return false;
  for (int i = 0; i < count; ++i) *slots[i] = values[i];
  return true;
}

}  // namespace layer::x11
