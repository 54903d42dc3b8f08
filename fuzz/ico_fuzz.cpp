// The icon readers on any file: the compiler's reading of an .ico file, the
// runtime's decoder on each image it keeps and on the input taken as one
// icon image, and the runtime's choice among the images of the group
// directory the compiler writes.
//
// Whatever the compiler accepts must load in the runtime at every size a
// program asks for, since that is what the compiler promises.
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "image_files.h"
#include "kernel/resources.h"

namespace {

// Icons with more images than this are read, but their group is not loaded.
constexpr size_t kImageSlots = 64;
constexpr uint16_t kFirstImageId = 1;
constexpr int kWantedSizes[] = {16, 32, 48, 256};

// The runtime finds icon images among the registered resources. One table
// is registered for the whole run; each input fills it with its images and
// empties it again (type 0 matches no lookup).
layer::ResourceEntry imageTable[kImageSlots];

struct TableRegistrar {
  TableRegistrar() { layer::registerResources(imageTable, kImageSlots); }
} registrar;

void checkImage(const layer::DecodedImage& image) {
  FUZZ_CHECK(image.width > 0 && image.height > 0);
  FUZZ_CHECK(image.pixels.size() == static_cast<size_t>(image.width) * image.height);
}

void checkGroupLoads(const rc::IconFile& icon) {
  for (size_t i = 0; i < icon.images.size(); ++i) {
    imageTable[i] = {layer::kResourceTypeIcon, static_cast<uint16_t>(kFirstImageId + i),    nullptr, 0,
                     icon.images[i].data(),    static_cast<uint32_t>(icon.images[i].size())};
  }
  std::vector<unsigned char> group = rc::encodeIconGroup(icon, kFirstImageId);
  layer::ResourceEntry groupEntry{layer::kResourceTypeGroupIcon,      1, nullptr, 0, group.data(),
                                  static_cast<uint32_t>(group.size())};
  for (int wanted : kWantedSizes) {
    layer::DecodedImage image;
    FUZZ_CHECK(layer::decodeIconGroup(groupEntry, wanted, image));
    checkImage(image);
  }
  for (layer::ResourceEntry& entry : imageTable) entry = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  layer::DecodedImage image;
  if (layer::decodeIconImage(data, size, image)) checkImage(image);

  const rc::SourcePos pos{"fuzz.rc", 1};
  try {
    std::string file(reinterpret_cast<const char*>(data), size);
    rc::IconFile icon = rc::iconFromIcoFile(file, "fuzz.ico", pos);
    FUZZ_CHECK(!icon.images.empty() && icon.images.size() == icon.infos.size());
    for (const std::vector<unsigned char>& bytes : icon.images) {
      layer::DecodedImage decoded;
      FUZZ_CHECK(layer::decodeIconImage(bytes.data(), bytes.size(), decoded));
      checkImage(decoded);
    }
    if (icon.images.size() <= kImageSlots) checkGroupLoads(icon);
  } catch (const rc::CompileError& error) {
    FUZZ_CHECK(error.pos().line == pos.line && std::string(error.what()).size() > 0);
  }

  // The input read as a group directory: its entries name images that do
  // not exist, which the runtime must refuse without reading any.
  layer::ResourceEntry rawGroup{layer::kResourceTypeGroupIcon, 1, nullptr, 0, data, static_cast<uint32_t>(size)};
  FUZZ_CHECK(!layer::decodeIconGroup(rawGroup, 32, image));
  return 0;
}
