// The file record: defaults, copies and assignment.

#include <gtest/gtest.h>

#include "records.h"

namespace zevxmlul::test {
namespace {

TEST(CsbFile, DefaultRecordIsEmpty) {
    const CsbFile file;
    EXPECT_EQ(file.GetFileName(), "");
    EXPECT_EQ(file.sequenceNum, 0);
    EXPECT_EQ(file.GetFileType(), "");
}

// The target starts with three different values, so a field the assignment skipped would still
// show its old content in the described string.
TEST(CsbFile, AssignmentCopiesAllThreeFieldsAndSharesNothing) {
    const CsbFile source = record("a.prn", -4, "prn");
    CsbFile target = record("old name that is longer than a short string", 9, "old");
    CsbFile& result = (target = source);

    EXPECT_EQ(&result, &target);
    EXPECT_EQ(describe({target}), "a.prn:-4:prn");

    // Changing the target after the assignment would show in the source if the two shared string
    // storage.
    target.SetFileName("changed");
    target.SetFileType("changed");
    target.sequenceNum = 1;
    EXPECT_EQ(describe({source}), "a.prn:-4:prn");
}

// Both strings are too long for in-place storage, so an assignment that released its own buffer
// before copying would lose the text here.
TEST(CsbFile, SelfAssignmentKeepsTheRecord) {
    CsbFile file = record("a name long enough to live on the heap", 7,
                          "a type long enough to live on the heap");
    CsbFile& alias = file;
    file = alias;
    EXPECT_EQ(describe({file}),
              "a name long enough to live on the heap:7:a type long enough to live on the heap");
}

}  // namespace
}  // namespace zevxmlul::test
