#include "dialog_resources.h"

#include <gtest/gtest.h>
#include <windows.h>

layer::DialogTemplate loadDialogTemplate(int number, uint16_t* language) {
  layer::DialogTemplate parsed;
  const layer::ResourceEntry* entry = layer::findResource(MAKEINTRESOURCEA(number), RT_DIALOG);
  EXPECT_NE(entry, nullptr) << "dialog " << number;
  if (entry) {
    EXPECT_TRUE(layer::parseDialogTemplate(entry->data, entry->size, parsed));
    if (language) *language = entry->language;
  }
  return parsed;
}
