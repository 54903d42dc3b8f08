// The GObject types the bridge sees. The bridge advertises the interfaces
// of an object by its type, so each set of interfaces has a type of its own:
// windows (Component, Window), buttons and menu items (Component, Action),
// edits (Component, Text, EditableText), labels and value displays
// (Component, Text), and the rest (Component). They share one base type,
// whose AtkObject methods ask tree.cpp.
#include "access/module_state.h"

namespace layer::access {
namespace {

struct DlgNode {
  AtkObject parent;
  NodeData* data;
};

struct DlgNodeClass {
  AtkObjectClass parent;
};

GObjectClass* baseParentClass = nullptr;

NodeData* dataFor(AtkObject* object) { return reinterpret_cast<DlgNode*>(object)->data; }

const gchar* getName(AtkObject* object) { return nameOf(*dataFor(object)); }
const gchar* getDescription(AtkObject* object) { return descriptionOf(*dataFor(object)); }
AtkObject* getParent(AtkObject* object) { return parentOf(*dataFor(object)); }
gint getChildCount(AtkObject* object) { return static_cast<gint>(childrenOf(*dataFor(object)).size()); }

AtkObject* refChild(AtkObject* object, gint index) {
  const std::vector<AtkObject*> children = childrenOf(*dataFor(object));
  if (index < 0 || static_cast<size_t>(index) >= children.size()) return nullptr;
  return static_cast<AtkObject*>(g_object_ref(children[static_cast<size_t>(index)]));
}

gint getIndexInParent(AtkObject* object) { return indexInParent(object); }
AtkRole getRole(AtkObject* object) { return roleOf(dataFor(object)->kind); }
AtkStateSet* refStateSet(AtkObject* object) { return statesOf(*dataFor(object)); }
AtkRelationSet* refRelationSet(AtkObject* object) { return relationsOf(*dataFor(object)); }

void finalizeNode(GObject* object) {
  delete reinterpret_cast<DlgNode*>(object)->data;
  reinterpret_cast<DlgNode*>(object)->data = nullptr;
  baseParentClass->finalize(object);
}

void initBaseClass(gpointer klass, gpointer) {
  baseParentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = finalizeNode;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = getName;
  atk->get_description = getDescription;
  atk->get_parent = getParent;
  atk->get_n_children = getChildCount;
  atk->ref_child = refChild;
  atk->get_index_in_parent = getIndexInParent;
  atk->get_role = getRole;
  atk->ref_state_set = refStateSet;
  atk->ref_relation_set = refRelationSet;
}

void addInterface(GType type, GType interface, GInterfaceInitFunc init) {
  const GInterfaceInfo info{init, nullptr, nullptr};
  g_type_add_interface_static(type, interface, &info);
}

GType baseType() {
  static GType type = [] {
    GTypeInfo info{};
    info.class_size = sizeof(DlgNodeClass);
    info.class_init = initBaseClass;
    info.instance_size = sizeof(DlgNode);
    GType made = g_type_register_static(ATK_TYPE_OBJECT, "DlgAccessibleNode", &info, GTypeFlags(0));
    addInterface(made, ATK_TYPE_COMPONENT, initComponent);
    return made;
  }();
  return type;
}

GType subtype(const char* name) {
  GTypeInfo info{};
  info.class_size = sizeof(DlgNodeClass);
  info.instance_size = sizeof(DlgNode);
  return g_type_register_static(baseType(), name, &info, GTypeFlags(0));
}

GType windowType() {
  static GType type = [] {
    GType made = subtype("DlgAccessibleWindow");
    addInterface(made, ATK_TYPE_WINDOW, initWindowInterface);
    return made;
  }();
  return type;
}

GType actionType() {
  static GType type = [] {
    GType made = subtype("DlgAccessibleAction");
    addInterface(made, ATK_TYPE_ACTION, initAction);
    return made;
  }();
  return type;
}

GType textType() {
  static GType type = [] {
    GType made = subtype("DlgAccessibleText");
    addInterface(made, ATK_TYPE_TEXT, initText);
    return made;
  }();
  return type;
}

GType entryType() {
  static GType type = [] {
    GType made = subtype("DlgAccessibleEntry");
    addInterface(made, ATK_TYPE_TEXT, initText);
    addInterface(made, ATK_TYPE_EDITABLE_TEXT, initEditableText);
    return made;
  }();
  return type;
}

GType typeFor(Kind kind) {
  switch (kind) {
    case Kind::Frame:
    case Kind::Dialog:
    case Kind::Alert: return windowType();
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::ToggleButton:
    case Kind::RadioButton:
    case Kind::MenuItem: return actionType();
    case Kind::Entry: return entryType();
    case Kind::ReadOnlyEntry:
    case Kind::Label:
    case Kind::ValueStatic: return textType();
    default: return baseType();
  }
}

}  // namespace

AtkObject* makeNode(NodeData* data) {
  auto* object = static_cast<AtkObject*>(g_object_new(typeFor(data->kind), nullptr));
  reinterpret_cast<DlgNode*>(object)->data = data;
  object->role = roleOf(data->kind);
  object->layer = data->kind == Kind::Frame || data->kind == Kind::Dialog || data->kind == Kind::Alert
                      ? ATK_LAYER_WINDOW
                      : ATK_LAYER_WIDGET;
  return object;
}

NodeData* dataOf(AtkObject* object) {
  if (object == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(object, baseType())) return nullptr;
  return reinterpret_cast<DlgNode*>(object)->data;
}

}  // namespace layer::access
