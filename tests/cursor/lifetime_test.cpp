// Copies, counted node references that outlive their place in the tree, and a
// cursor whose document could not be created.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "cursor_support.h"
#include "support/test_files.h"
#include "zevxmlul/last_error.h"

namespace zevxmlul::test {
namespace {

// The cursor-by-value argument of the directory family.
bool loadThroughCopy(CXmlCursor copy, const std::string& path) {
    // The return value carries just success or failure. The copy and its positions end with this
    // call, so the caller can see the load only through the document the two cursors share.
    return copy.ReadFromFile(path.c_str());
}

bool appendThroughCopy(CXmlCursor copy, const char* name) {
    // A null text inserts the element without content. The insert also moves the copy's child
    // position to the new element, but that position ends with the copy, so the caller's stays
    // where it was.
    return copy.InsertChildElementAfter(name, nullptr);
}

// Starting from a fresh cursor, child:A sets both positions, root R and child A. The copy then
// moves to B and inserts N behind it: it stands at R/N while the original still stands at R/A, yet
// both see R(A,B,N).
TEST(Lifetime, ACopySharesTheDocumentButKeepsItsOwnPositions) {
    CXmlCursor original = loaded("<R><A/><B/></R>");
    ASSERT_EQ(run(original, "child:A"), "true");

    CXmlCursor copy(original);
    EXPECT_EQ(where(copy), "R/A");
    ASSERT_EQ(run(copy, "child:B insertchild:N"), "true");
    EXPECT_EQ(where(copy), "R/N");
    EXPECT_EQ(where(original), "R/A");
    EXPECT_EQ(treeOf(original.DocumentText()), "R(A,B,N)");

    // Here the edit goes the other way, made through the original and read through the copy. The
    // attribute lands on the main element R, not on the child A.
    ASSERT_TRUE(original.AssignAttribute("k", "v"));
    EXPECT_EQ(treeOf(copy.DocumentText()), "R{k=v}(A,B,N)");
}

TEST(Lifetime, AssignmentSharesTheOtherDocumentAndLetsGoOfItsOwn) {
    CXmlCursor first = loaded("<first><F/></first>");
    CXmlCursor second = loaded("<second><S/></second>");
    ASSERT_EQ(run(first, "child:F"), "true");
    ASSERT_EQ(run(second, "child:S"), "true");

    // Assignment takes over the document and both positions, so second moves from second/S to
    // first/F. The insert below therefore goes behind F and shows up in first's tree.
    second = first;
    EXPECT_EQ(where(second), "first/F");
    ASSERT_TRUE(second.InsertChildElementAfter("G", nullptr));
    EXPECT_EQ(treeOf(first.DocumentText()), "first(F,G)");

    // Self-assignment must not release the document or the nodes before taking them again. The
    // child is G by now, because the insert above moved the position there.
    second = second;
    EXPECT_EQ(where(second), "first/G");
    EXPECT_EQ(treeOf(second.DocumentText()), "first(F,G)");
}

TEST(Lifetime, ACopyPassedByValueLoadsIntoTheCallersDocument) {
    TempDir dir;
    writeFile(dir.file("d.xml"), "<loaded><X/></loaded>");
    CXmlCursor caller;

    ASSERT_TRUE(loadThroughCopy(caller, dir.file("d.xml")));
    EXPECT_EQ(walkTree(caller), "loaded(X)");

    // After the seek the caller has a main position and no child position, shown as a dash. An
    // insert in that state goes behind the last child, which gives loaded(X,Y).
    ASSERT_EQ(run(caller, "seek"), "true");
    ASSERT_TRUE(appendThroughCopy(caller, "Y"));
    EXPECT_EQ(where(caller), "loaded/-");
    EXPECT_EQ(walkTree(caller), "loaded(X,Y)");
}

TEST(Lifetime, ACopyOutlivesTheCursorItWasMadeFrom) {
    // Holding the original on the heap lets the test destroy it at a chosen point while the copy
    // is still in scope.
    std::unique_ptr<CXmlCursor> original = std::make_unique<CXmlCursor>(loaded("<R><A/></R>"));
    ASSERT_EQ(run(*original, "child:A"), "true");
    CXmlCursor copy(*original);
    original.reset();

    EXPECT_EQ(where(copy), "R/A");
    // Reading names would exercise just the node references. Inserting and then reading the whole
    // text shows that the copy also keeps the document alive by itself.
    ASSERT_TRUE(copy.InsertChildElementAfter("B", "t"));
    EXPECT_EQ(treeOf(copy.DocumentText()), "R(A,B[t])");
}

TEST(Lifetime, ErrorTextIsEachCopysOwn) {
    CXmlCursor original;
    CXmlCursor copy(original);
    // The document is shared but the error text belongs to the cursor that ran the parse, so the
    // original still reports an empty one.
    EXPECT_FALSE(copy.ReadFromText("<a><b></a>"));
    EXPECT_NE(copy.ErrorText(), "");
    EXPECT_EQ(original.ErrorText(), "");
}

TEST(Lifetime, ADeletedElementStaysUsableThroughAnotherPosition) {
    // The steps go to the root R, down to A, then along the siblings to B. The holder copies that
    // main position, and its reference is what keeps B and its subtree alive after the delete.
    CXmlCursor cursor = loaded(R"(<R><A/><B k="v">b<B1>one</B1><B2/></B><C/></R>)");
    ASSERT_EQ(run(cursor, "seek down seek:B"), "true");
    CXmlCursor holder(cursor);

    ASSERT_TRUE(cursor.DeleteElement());
    EXPECT_EQ(treeOf(cursor.DocumentText()), "R(A,C)");

    EXPECT_EQ(holder.ElementName(), "B");
    EXPECT_EQ(holder.ElementAttribute("k"), "v");
    // The text of an element joins that of its descendants: "b" from B itself, "one" from B1 and
    // nothing from the empty B2.
    EXPECT_EQ(holder.ElementText(), "bone");
    EXPECT_FALSE(holder.SeekElement(nullptr));  // it has no siblings any more
    EXPECT_FALSE(holder.AscendToParent());
    // The detached subtree can still be edited and walked. B3 goes in behind B2 and becomes the
    // child position, the descent makes it the main position, and ascending returns to B with B3
    // as the child, hence "B/B3".
    ASSERT_TRUE(holder.SeekChildElement("B2"));
    ASSERT_TRUE(holder.InsertChildElementAfter("B3", "new"));
    ASSERT_TRUE(holder.AssignAttribute("k", "w"));
    ASSERT_TRUE(holder.DescendIntoChild());
    EXPECT_EQ(holder.ElementName(), "B3");
    EXPECT_TRUE(holder.AscendToParent());
    EXPECT_EQ(where(holder), "B/B3");
    EXPECT_FALSE(holder.DeleteElement());  // a detached element has no parent to leave

    // None of that reaches the document.
    EXPECT_EQ(treeOf(cursor.DocumentText()), "R(A,C)");
}

// The counterpart of the case above for the child position: the deleter goes down to A and removes
// it, while the other cursor still stands at R with A as its child.
TEST(Lifetime, AChildPositionOnADeletedElementStaysUsable) {
    CXmlCursor cursor = loaded("<R><A>a</A><B/></R>");
    ASSERT_EQ(run(cursor, "child:A"), "true");
    CXmlCursor deleter(cursor);
    ASSERT_EQ(run(deleter, "down delete"), "true");

    EXPECT_EQ(cursor.ChildElementName(), "A");
    EXPECT_EQ(cursor.ChildElementText(), "a");
    cursor.SeekChildElement(nullptr);  // continues after a node that has left: no crash
    EXPECT_EQ(treeOf(cursor.DocumentText()), "R(B)");
}

TEST(Lifetime, PositionsInAReplacedDocumentStayUsable) {
    CXmlCursor cursor = loaded("<old><O1>one</O1><O2><O3/></O2></old>");
    // The main position is now O1 in the old tree. The reload through the second cursor replaces
    // the content of the shared document but leaves this position alone.
    ASSERT_EQ(run(cursor, "seek down"), "true");
    CXmlCursor reloader(cursor);
    ASSERT_TRUE(reloader.ReadFromText("<new><N1/></new>"));

    EXPECT_EQ(cursor.ElementName(), "O1");
    EXPECT_EQ(cursor.ElementText(), "one");
    // Unlike a deleted element, a node of a replaced document keeps its parent and siblings, since
    // the old tree stays whole. So O2 and O3 can be reached from O1, and two ascents end at
    // old/O2.
    EXPECT_TRUE(cursor.SeekElement("O2"));
    EXPECT_TRUE(cursor.DescendIntoChild());
    EXPECT_EQ(cursor.ElementName(), "O3");
    EXPECT_TRUE(cursor.AscendToParent());
    EXPECT_EQ(where(cursor), "O2/O3");
    EXPECT_TRUE(cursor.AscendToParent());
    EXPECT_EQ(where(cursor), "old/O2");
    EXPECT_EQ(cursor.ElementText(), "one");

    // Edits of the old tree may be refused; whatever they do, they must not
    // crash or reach the shared document.
    raised([&] { cursor.AssignAttribute("k", "v"); });
    // The string that raised returns is ignored, so refusing, accepting and raising an error are
    // equally acceptable. What counts is the tree compared at the end.
    raised([&] { cursor.InsertChildElementAfter("O4", "x"); });
    raised([&] { cursor.ReplaceChildElementText("y"); });
    // These two calls run outside raised, so an exception from either would fail the test; their
    // answers are left open.
    cursor.AscendToParent();
    cursor.SeekChildElement(nullptr);
    raised([&] { cursor.DeleteElement(); });

    // The document both cursors share is the new one, untouched by the above.
    EXPECT_EQ(treeOf(cursor.DocumentText()), "new(N1)");
    EXPECT_EQ(treeOf(reloader.DocumentText()), "new(N1)");
    // Dropping the positions lets go of the old nodes. The next walk then starts from the shared
    // document and finds the new root.
    cursor.ClearPositions();
    EXPECT_EQ(walkTree(cursor), "new(N1)");
}

TEST(Lifetime, ManyReloadsWhileOldPositionsAreHeld) {
    CXmlCursor holders[4];
    auto cursor = std::make_unique<CXmlCursor>(loaded("<d0><c/></d0>"));
    for (int i = 0; i < 4; ++i) {
        // The seek must find the new root on each pass, which relies on the load at the end of the
        // previous pass having cleared the cursor's positions. A position left on the old root
        // would have no next sibling and the run would fail.
        ASSERT_EQ(run(*cursor, "seek child:c"), "true");
        // The holder drops the empty document it was built with and joins the cursor's. With i = 2
        // it keeps d2/c, and the load below then replaces d2 by d3.
        holders[i] = *cursor;
        const std::string name = "d" + std::to_string(i + 1);
        ASSERT_TRUE(cursor->ReadFromText(("<" + name + "><c/></" + name + ">").c_str()));
    }
    // The cursor goes first; the holders keep the document and the old trees.
    cursor.reset();
    // The holders share one document, so each shows the last load, d4(c), while its positions
    // still name the tree that was current when it was assigned.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(where(holders[i]), "d" + std::to_string(i) + "/c");
        EXPECT_EQ(treeOf(holders[i].DocumentText()), "d4(c)");
    }
}

TEST(Lifetime, ATextNodeReplacedUnderAPositionStaysUsable) {
    CXmlCursor cursor = loaded("<R><C>t<D/></C></R>");
    ASSERT_EQ(run(cursor, "seek down down delete"), "true");  // main: the text "t"
    CXmlCursor editor = loaded("<unused/>");
    editor = cursor;
    ASSERT_EQ(run(editor, "clear child:C text:new"), "true");

    // The editor has replaced the content of C, so the node under this position is outside the
    // tree: it reads as empty rather than as the new text, and it has no sibling to move to.
    EXPECT_EQ(cursor.ElementText(), "");
    EXPECT_FALSE(cursor.SeekElement(nullptr));
    EXPECT_EQ(treeOf(editor.DocumentText()), "R(C[new])");
}

TEST(Lifetime, AHeapCursorIsDestroyedThroughItsClass) {
    std::unique_ptr<CXmlCursor> handle(new CXmlCursor);
    ASSERT_TRUE(handle->ReadFromText("<R><C/></R>"));
    // Both positions are set before the reset so that the destructor has node references to
    // release as well as the document.
    ASSERT_EQ(run(*handle, "child:C"), "true");
    handle.reset();
}

// A cursor whose document could not be created.

std::string truth(bool value) { return value ? "true" : "false"; }

TEST(CreationFailure, ShowsTheMessageForTheFailure) {
    struct Case {
        HRESULT hr;
        const char* message;
    };
    // The class-not-registered code has a message of its own and the other codes share the general
    // one. The cast is needed because 0x800401F3 does not fit a signed 32-bit HRESULT, and braces
    // reject a narrowing conversion.
    const Case cases[] = {
        {REGDB_E_CLASSNOTREG, "MSXML not registered\n"},
        {E_FAIL, "Unable to create MSXML instance\n"},
        {static_cast<HRESULT>(0x800401F3u),
         "Unable to create MSXML instance\n"},  // no such class name
        {E_ACCESSDENIED, "Unable to create MSXML instance\n"},
    };
    for (const Case& c : cases) {
        // A new collector in each pass ties the text to one construction. The failure must be in
        // place before the cursor is built, because the message is shown by the constructor.
        ShownMessages shown;
        FailingCreation failing(c.hr);
        CXmlCursor cursor;
        EXPECT_EQ(shown.text(), c.message) << hex(c.hr);
    }
}

// Memory that runs out is no missing class: the construction raises, and
// nothing is shown.
TEST(CreationFailure, ForWantOfMemoryRaisesOutOfMemory) {
    ShownMessages shown;
    FailingCreation failing(E_OUTOFMEMORY);
    EXPECT_EQ(raised([] { CXmlCursor cursor; }), hex(E_OUTOFMEMORY));
    // The error kind must still be readable after the exception has been caught inside raised.
    EXPECT_EQ(LastError().kind, ErrorKind::OutOfMemory);
    EXPECT_EQ(shown.text(), "");
}

TEST(CreationFailure, EveryCursorShowsTheMessageAgainButACopyDoesNot) {
    ShownMessages shown;
    FailingCreation failing(REGDB_E_CLASSNOTREG);
    CXmlCursor first;
    CXmlCursor second;
    EXPECT_EQ(shown.text(), "MSXML not registered\nMSXML not registered\n");

    // Neither copying nor assigning tries to create a document, so the text stays at two lines.
    // The copy takes over the missing document too, and reading its text raises the pointer error.
    CXmlCursor copy(first);
    second = first;
    EXPECT_EQ(shown.text(), "MSXML not registered\nMSXML not registered\n");
    EXPECT_EQ(raised([&] { copy.DocumentText(); }), kRaisesPointer);
}

TEST(CreationFailure, TheDefaultHandlerWritesToStandardError) {
    // Passing null selects the default handler, and the returned one is kept so that it can be put
    // back for later tests.
    const MessageHandler previous = SetMessageHandler(nullptr);
    {
        FailingCreation failing(E_FAIL);
        // The capture must begin before the cursor is constructed, since that is when the message
        // is written.
        testing::internal::CaptureStderr();
        CXmlCursor cursor;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to create MSXML instance\n");
    }
    SetMessageHandler(previous);
}

TEST(CreationFailure, OperationsNeedingTheDocumentRaiseAndTheRestAnswerEmpty) {
    TempDir dir;
    writeFile(dir.file("d.xml"), "<R/>");
    const std::string path = dir.file("d.xml");
    struct Case {
        const char* label;
        // Each call turns its answer into a string, so that booleans, texts and raised error codes
        // can be compared through the single outcome column.
        std::function<std::string(CXmlCursor&)> call;
        const char* outcome;
    };
    const Case cases[] = {
        {"ReadFromFile", [&](CXmlCursor& c) { return truth(c.ReadFromFile(path.c_str())); },
         kRaisesPointer},
        {"WriteToFile",
         [&](CXmlCursor& c) { return truth(c.WriteToFile(dir.file("w.xml").c_str())); },
         kRaisesPointer},
        {"ReadFromText", [](CXmlCursor& c) { return truth(c.ReadFromText("<R/>")); },
         kRaisesPointer},
        {"DocumentText", [](CXmlCursor& c) { return c.DocumentText(); }, kRaisesPointer},
        {"SeekElement", [](CXmlCursor& c) { return truth(c.SeekElement(nullptr)); },
         kRaisesPointer},
        {"SeekElement named", [](CXmlCursor& c) { return truth(c.SeekElement("R")); },
         kRaisesPointer},
        {"InsertElementAfter", [](CXmlCursor& c) { return truth(c.InsertElementAfter("R", "t")); },
         kRaisesPointer},
        {"SeekChildElement", [](CXmlCursor& c) { return truth(c.SeekChildElement(nullptr)); },
         kRaisesPointer},
        {"DescendIntoChild", [](CXmlCursor& c) { return truth(c.DescendIntoChild()); },
         kRaisesPointer},
        {"ElementName", [](CXmlCursor& c) { return c.ElementName(); }, kRaisesPointer},
        {"ElementAttribute", [](CXmlCursor& c) { return c.ElementAttribute("a"); }, kRaisesPointer},
        {"AscendToParent", [](CXmlCursor& c) { return truth(c.AscendToParent()); }, kRaisesPointer},
        {"ChildElementName", [](CXmlCursor& c) { return c.ChildElementName(); }, kRaisesPointer},
        {"ReplaceChildElementText",
         [](CXmlCursor& c) { return truth(c.ReplaceChildElementText("t")); }, kRaisesPointer},
        {"ElementText", [](CXmlCursor& c) { return c.ElementText(); }, ""},
        {"ChildElementText", [](CXmlCursor& c) { return c.ChildElementText(); }, ""},
        {"InsertChildElementAfter",
         [](CXmlCursor& c) { return truth(c.InsertChildElementAfter("C", "t")); }, "false"},
        {"AssignAttribute", [](CXmlCursor& c) { return truth(c.AssignAttribute("k", "v")); },
         "false"},
        {"AssignChildAttribute",
         [](CXmlCursor& c) { return truth(c.AssignChildAttribute("k", "v")); }, "false"},
        {"DeleteElement", [](CXmlCursor& c) { return truth(c.DeleteElement()); }, "false"},
        {"ClearPositions",
         [](CXmlCursor& c) {
             c.ClearPositions();
             return std::string();
         },
         ""},
        {"ClearChildPosition",
         [](CXmlCursor& c) {
             c.ClearChildPosition();
             return std::string();
         },
         ""},
    };
    ShownMessages shown;
    FailingCreation failing(REGDB_E_CLASSNOTREG);
    for (const Case& c : cases) {
        // A fresh cursor for each case keeps one call from influencing the next. The collector
        // outside the loop takes the message that each construction shows.
        CXmlCursor cursor;
        std::string answer;
        const std::string hr = raised([&] { answer = c.call(cursor); });
        // If nothing was raised, hr is "none" and the returned answer is compared; otherwise the
        // error code is. ElementText thus yields "", while ReadFromText yields the pointer error.
        EXPECT_EQ(hr == "none" ? answer : hr, c.outcome) << c.label;
    }
    // The failed calls must leave the disk alone as well: the source file keeps its content, and
    // WriteToFile has not created its target.
    EXPECT_EQ(readFile(path), "<R/>");
    EXPECT_FALSE(fileExists(dir.file("w.xml")));
}

TEST(CreationFailure, CreationWorksAgainOnceRestored) {
    ShownMessages shown;
    {
        FailingCreation failing(E_FAIL);
        CXmlCursor broken;
    }
    CXmlCursor cursor;
    EXPECT_TRUE(cursor.ReadFromText("<R/>"));
    // A single message shows that the cursor built after the block, once the failure was lifted,
    // had nothing to report.
    EXPECT_EQ(shown.text(), "Unable to create MSXML instance\n");
}

}  // namespace
}  // namespace zevxmlul::test
