/*
 * Checks StringLists, which keeps lists of short strings behind numeric handles. Items are read by
 * positions from 1, and handles stay tied to one list: 0 is not handed out, and a released handle
 * is not given to the next list. Misuse goes through the Failures object shared with the fixture,
 * whose handler notes the code and returns, so each misuse shows up both as a recorded code and as
 * UnhandledFailure.
 */
#include "text/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/failure.h"

namespace tolvex {
namespace {

class StringListTest : public ::testing::Test {
 protected:
  StringListTest() {
    failures.install([this](const Failure& f) { raised.push_back(f.code); });
  }
  // Declared before lists, since members are built in this order and lists is constructed from it.
  Failures failures;
  StringLists lists{failures};
  std::vector<FailureCode> raised;
};

TEST_F(StringListTest, KeepsItemsInOrderWithTheirExactLength) {
  ListHandle list = lists.listCreate();
  // The 255-character item is the longest a ShortString holds; the blanks around "trailing" must
  // survive storage.
  const std::vector<std::string> items = {"", "6*12|FIDO.SYSOP", "  trailing  ",
                                          std::string(255, 'x'),
                                          "\xFB"
                                          "A"};
  for (const std::string& item : items) lists.listAppend(list, ShortString(item));
  ASSERT_EQ(lists.listCount(list), items.size());
  for (unsigned i = 1; i <= items.size(); ++i)
    EXPECT_EQ(lists.listGet(list, i).str(), items[i - 1]);
  // Index 0 is no failure: it gives an empty text and raises nothing, unlike an index past the
  // count.
  EXPECT_EQ(lists.listGet(list, 0).str(), "");
  EXPECT_TRUE(raised.empty());
}

TEST_F(StringListTest, ListsAreIndependent) {
  ListHandle first = lists.listCreate();
  ListHandle second = lists.listCreate();
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  lists.listAppend(first, "one");
  EXPECT_EQ(lists.listCount(first), 1u);
  EXPECT_EQ(lists.listCount(second), 0u);
}

TEST_F(StringListTest, IndexBeyondTheCountIsAFailure) {
  ListHandle list = lists.listCreate();
  lists.listAppend(list, "A");
  EXPECT_THROW(lists.listGet(list, 2), UnhandledFailure);
  EXPECT_EQ(raised, std::vector<FailureCode>{failure::kListIndexOutOfRange});
}

TEST_F(StringListTest, HandlesNeverCreatedOrReleasedAreFailures) {
  ListHandle released = lists.listCreate();
  lists.listAppend(released, "A");
  lists.listRelease(released);
  ListHandle later = lists.listCreate();
  EXPECT_NE(later, released) << "a released handle must not come back to life";

  for (ListHandle bad : {ListHandle{0}, released, ListHandle{999}}) {
    // Cleared for each handle, so the four codes expected below are exactly one from each of the
    // four calls.
    raised.clear();
    EXPECT_THROW(lists.listAppend(bad, "X"), UnhandledFailure);
    EXPECT_THROW(lists.listGet(bad, 1), UnhandledFailure);
    EXPECT_THROW(lists.listCount(bad), UnhandledFailure);
    EXPECT_THROW(lists.listRelease(bad), UnhandledFailure);
    EXPECT_EQ(raised, std::vector<FailureCode>(4, failure::kListNotInitialized)) << bad;
  }
  // The refused calls must not have touched the list that is still alive.
  EXPECT_EQ(lists.listCount(later), 0u);
}

TEST(StringListFailureTest, WithoutHandlerAMisuseThrows) {
  Failures failures;
  StringLists lists(failures);
  EXPECT_THROW(lists.listCount(7), UnhandledFailure);
}

}  // namespace
}  // namespace tolvex
