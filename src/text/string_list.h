// StringList: ordered lists of ShortString items reached through handles.
//
// A handle comes from `listCreate` and is invalid after `listRelease`; the
// service recognises a handle that was never created or has been released.
// Items are 1-based and each is kept with its exact length, so a list costs
// about the length of its texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/short_string.h"

namespace tolvex {

class Failures;

/// A list handle; 0 is never a valid one.
using ListHandle = std::uint32_t;

class StringLists {
 public:
  explicit StringLists(Failures& failures) : failures_(failures) {}

  /// The handle of a new, empty list.
  ListHandle listCreate();
  /// Appends s as the last item.
  void listAppend(ListHandle list, const ShortString& s);
  /// Item i as appended; i = 0 gives "", i above the count is a failure.
  ShortString listGet(ListHandle list, unsigned i);
  /// The number of items.
  unsigned listCount(ListHandle list);
  /// Frees the list; its handle is invalid afterwards.
  void listRelease(ListHandle list);

 private:
  struct List {
    std::string bytes;  // each item: a 16-bit length, then its characters
    std::vector<std::uint32_t> offsets;
    bool live = false;
  };
  /// The live list of a handle; any other handle is a failure.
  List& find(ListHandle list);

  Failures& failures_;
  std::vector<List> lists_;
};

}  // namespace tolvex
