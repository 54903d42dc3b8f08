// The resource compiler on any script: preprocessor, lexer and parser, the
// binary templates and the generated source, all in memory.
//
// The input is the script "fuzz.rc" and, read as a C header, "fuzz.h", so
// an input can include itself either way; "fuzz.bmp" and "fuzz.ico" are
// real pictures it may name. A script must either compile or stop with an
// error that names a place; and what compiles must load in the runtime, by
// the runtime's own readers, since that is what the compiler promises.
#include <fstream>
#include <iterator>

#include "fuzz_target.h"
#include "kernel/resources.h"
#include "parser.h"
#include "preprocessor.h"
#include "source_writer.h"

namespace {

std::string readPicture(const char* name) {
  std::ifstream in(std::string(FUZZ_PICTURE_DIR) + "/" + name, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  FUZZ_CHECK(!bytes.empty());
  return bytes;
}

const std::string& bitmapFile() {
  static const std::string bytes = readPicture("tiny24.bmp");
  return bytes;
}

const std::string& iconFile() {
  static const std::string bytes = readPicture("two_sizes.ico");
  return bytes;
}

bool loadsInTheRuntime(const rc::CompiledResource& resource) {
  const unsigned char* data = resource.data.data();
  size_t size = resource.data.size();
  switch (resource.typeId) {
    case layer::kResourceTypeDialog: {
      layer::DialogTemplate dialog;
      return layer::parseDialogTemplate(data, size, dialog);
    }
    case layer::kResourceTypeMenu: {
      std::vector<layer::MenuTemplateItem> items;
      return layer::parseMenuTemplate(data, size, items);
    }
    case layer::kResourceTypeBitmap: {
      layer::DecodedImage image;
      return layer::decodeDib(data, size, image);
    }
    case layer::kResourceTypeIcon: {
      layer::DecodedImage image;
      return layer::decodeIconImage(data, size, image);
    }
    default: return resource.typeId == layer::kResourceTypeGroupIcon;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  rc::MemoryFiles files;
  files.add("fuzz.rc", script);
  files.add("fuzz.h", script);
  files.add("fuzz.bmp", bitmapFile());
  files.add("fuzz.ico", iconFile());
  try {
    rc::Preprocessor preprocessor({}, files);
    std::vector<rc::Token> tokens = preprocessor.run("fuzz.rc");
    rc::Parser parser(tokens, {}, files);
    std::vector<rc::CompiledResource> resources = parser.parse();
    for (const rc::CompiledResource& resource : resources) FUZZ_CHECK(loadsInTheRuntime(resource));
    FUZZ_CHECK(!rc::writeResourceSource(resources, "fuzz.rc").empty());
  } catch (const rc::CompileError& error) {
    FUZZ_CHECK(!error.pos().file.empty() && error.pos().line >= 0);
    FUZZ_CHECK(std::string(error.what()).size() > 0);
  }
  return 0;
}
