// String lists: each list keeps its items packed in one byte string, every
// item as a 16-bit little-endian length followed by its characters, with the
// offset of every item beside it for direct access by index.
//
// Handles are positions in `lists_` plus one and are never handed out again
// after a release, so a released handle stays recognisably invalid.
#include "text/string_list.h"

#include <new>

#include "text/failure.h"

namespace tolvex {

namespace {

constexpr std::size_t kLengthBytes = 2;

}  // namespace

StringLists::List& StringLists::find(ListHandle list) {
  if (list == 0 || list > lists_.size() || !lists_[list - 1].live) {
    failures_.raise(failure::kListNotInitialized);
  }
  return lists_[list - 1];
}

ListHandle StringLists::listCreate() {
  try {
    lists_.emplace_back();
  } catch (const std::bad_alloc&) {
    failures_.raise(failure::kNotEnoughMemory);
  }
  lists_.back().live = true;
  return static_cast<ListHandle>(lists_.size());
}

void StringLists::listAppend(ListHandle list, const ShortString& s) {
  List& target = find(list);
  std::size_t length = s.length();
  try {
    target.offsets.push_back(static_cast<std::uint32_t>(target.bytes.size()));
    target.bytes.push_back(static_cast<char>(length & 0xFF));
    target.bytes.push_back(static_cast<char>(length >> 8));
    target.bytes.append(s.view());
  } catch (const std::bad_alloc&) {
    failures_.raise(failure::kNotEnoughMemory);
  }
}

ShortString StringLists::listGet(ListHandle list, unsigned i) {
  const List& source = find(list);
  if (i == 0) return {};
  if (i > source.offsets.size()) failures_.raise(failure::kListIndexOutOfRange);
  std::size_t offset = source.offsets[i - 1];
  auto low = static_cast<unsigned char>(source.bytes[offset]);
  auto high = static_cast<unsigned char>(source.bytes[offset + 1]);
  std::size_t length = low | (static_cast<std::size_t>(high) << 8);
  return ShortString(std::string_view(source.bytes).substr(offset + kLengthBytes, length));
}

unsigned StringLists::listCount(ListHandle list) {
  return static_cast<unsigned>(find(list).offsets.size());
}

void StringLists::listRelease(ListHandle list) {
  // Give the memory back; the slot stays, marked dead, so the handle is never reused.
  find(list) = List{};
}

}  // namespace tolvex
