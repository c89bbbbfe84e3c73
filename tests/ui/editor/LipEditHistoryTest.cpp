#include <gtest/gtest.h>

#include <functional>

#include "EditorFakes.h"
#include "ui/editor/uLipEditHistory.h"

namespace quorvane {
namespace {

// Four segments on a one-second line: rest, oh, m, rest.
class LipEditHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Doc.SetTrack(TLipTrack{{{0, 0}, {8820, 8}, {22050, 32}, {30870, 0}}, 44100});
        Start = Doc.Track();
    }
    TLipPosition StartOf(int32_t I) const { return Doc.Segments()[static_cast<size_t>(I)].Start; }

    TLipDocument Doc;
    TLipEditHistory History{Doc};
    TLipTrack Start;
};

TEST_F(LipEditHistoryTest, EveryEditUndoesAndRedoesExactly) {
    struct TEdit {
        const char* Name;
        std::function<bool(TLipEditHistory&)> Run;
        std::string UndoName;
    };
    const TEdit Edits[] = {
        {"SetCode", [](TLipEditHistory& H) { return H.SetCode(1, 9); }, "Set code"},
        {"MoveBoundary", [](TLipEditHistory& H) { return H.MoveBoundary(2, 17640); }, "Move boundary"},
        {"Split", [](TLipEditHistory& H) { return H.SplitAt(13230); }, "Split segment"},
        {"Delete", [](TLipEditHistory& H) { return H.DeleteSegment(2); }, "Delete segment"},
        {"InsertRest", [](TLipEditHistory& H) { return H.InsertRest(10000); }, "Insert rest"},
        {"ReplaceAll",
         [](TLipEditHistory& H) {
             return H.ReplaceAll(TLipTrack{{{0, 8}}, 44100}, "Generate");
         },
         "Generate"},
    };
    for (const TEdit& E : Edits) {
        SCOPED_TRACE(E.Name);
        Doc.SetTrack(Start);
        History.Clear();
        ASSERT_TRUE(E.Run(History));
        const TLipTrack After = Doc.Track();
        EXPECT_NE(After, Start);
        EXPECT_TRUE(History.Modified());
        EXPECT_EQ(History.UndoName(), E.UndoName);
        History.Undo();
        EXPECT_EQ(Doc.Track(), Start);
        EXPECT_FALSE(History.Modified());
        EXPECT_EQ(History.RedoName(), E.UndoName);
        History.Redo();
        EXPECT_EQ(Doc.Track(), After);
        EXPECT_TRUE(History.Modified());
    }
}

TEST_F(LipEditHistoryTest, EditsThatChangeNothingRecordNothing) {
    EXPECT_FALSE(History.SetCode(1, 8));           // same code
    EXPECT_FALSE(History.SetCode(7, 8));           // no such segment
    EXPECT_FALSE(History.MoveBoundary(0, 441));    // the first marker stays at 0
    EXPECT_FALSE(History.MoveBoundary(4, 30000));  // the last marker is the end
    EXPECT_FALSE(History.MoveBoundary(1, 8820));   // already there
    EXPECT_FALSE(History.SplitAt(8820));           // on a boundary
    EXPECT_FALSE(History.SplitAt(0));              // at the start
    EXPECT_FALSE(History.SplitAt(44100));          // at the end
    EXPECT_FALSE(History.InsertRest(0));           // rest already
    EXPECT_FALSE(History.CanUndo());
    EXPECT_FALSE(History.Modified());
}

TEST_F(LipEditHistoryTest, BoundarySnapsToTenMillisecondsAndNeverPassesANeighbour) {
    struct TCase {
        TLipPosition Wanted;
        TLipPosition Expected;
    };
    // Boundary 2 lies between 8820 and 30870.
    const TCase Cases[] = {
        {17700, 17640},                  // nearest 441 multiple
        {17900, 18081}, {0, 9261},       // past the left neighbour: the first grid point after it
        {8820, 9261},   {44100, 30429},  // past the right neighbour: the last grid point before it
        {30870, 30429},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Wanted);
        EXPECT_EQ(History.ClampBoundary(2, C.Wanted), C.Expected);
        Doc.SetTrack(Start);
        History.MoveBoundary(2, C.Wanted);
        EXPECT_EQ(StartOf(2), C.Expected);
        EXPECT_EQ(StartOf(1), 8820);
        EXPECT_EQ(StartOf(3), 30870);
    }
    // Neighbours closer than one grid step leave no place to go.
    Doc.SetTrack(TLipTrack{{{0, 0}, {100, 8}, {300, 0}}, 44100});
    EXPECT_EQ(History.ClampBoundary(1, 5000), 100);
}

TEST_F(LipEditHistoryTest, SplitDeleteAndRestAtTheEnds) {
    // Split snaps to the grid; both halves keep the code.
    ASSERT_TRUE(History.SplitAt(13000));
    EXPECT_EQ(Doc.Segments()[2], (TLipSegment{12789, 8}));
    EXPECT_EQ(Doc.SegmentCount(), 5);
    History.Undo();

    // Deleting the first: the next one starts at 0.
    ASSERT_TRUE(History.DeleteSegment(0));
    EXPECT_EQ(Doc.Segments()[0], (TLipSegment{0, 8}));
    History.Undo();
    // Deleting the last: the one before runs to the end.
    ASSERT_TRUE(History.DeleteSegment(3));
    EXPECT_EQ(Doc.SegmentCount(), 3);
    EXPECT_EQ(Doc.SegmentEnd(2), 44100);
    History.Undo();
    // The only segment stays.
    Doc.SetTrack(TLipTrack{{{0, 8}}, 44100});
    History.Clear();
    EXPECT_FALSE(History.DeleteSegment(0));

    // Rest in the middle of a segment: 100 ms, the segment's code after it again.
    Doc.SetTrack(Start);
    ASSERT_TRUE(History.InsertRest(10000));
    const TLipSegmentArray Middle{{0, 0}, {8820, 8}, {10143, 0}, {14553, 8}, {22050, 32}, {30870, 0}};
    EXPECT_EQ(Doc.Segments(), Middle);
    // Near the segment's end the rest runs to it.
    Doc.SetTrack(Start);
    ASSERT_TRUE(History.InsertRest(20000));
    const TLipSegmentArray NearEnd{{0, 0}, {8820, 8}, {19845, 0}, {22050, 32}, {30870, 0}};
    EXPECT_EQ(Doc.Segments(), NearEnd);
}

TEST_F(LipEditHistoryTest, ModifiedFollowsTheSavedStateThroughUndoAndRedo) {
    History.SetCode(1, 9);
    History.MarkSaved();
    EXPECT_FALSE(History.Modified());
    History.Undo();
    EXPECT_TRUE(History.Modified());
    History.Redo();
    EXPECT_FALSE(History.Modified());
    // A new edit after an undo drops the redo steps; the saved state is gone for good.
    History.Undo();
    History.SetCode(2, 0);
    EXPECT_FALSE(History.CanRedo());
    EXPECT_TRUE(History.Modified());
    History.Undo();
    EXPECT_TRUE(History.Modified());
    // A converted file counts as unsaved until saved.
    History.Clear(true);
    EXPECT_TRUE(History.Modified());
    History.MarkSaved();
    EXPECT_FALSE(History.Modified());
}

TEST_F(LipEditHistoryTest, ADragIsOneStep) {
    History.BeginDrag(1);
    History.DragTo(5000);
    History.DragTo(12000);
    EXPECT_EQ(StartOf(1), 11907);
    History.DragTo(40000);  // never past the neighbour, even mid-drag
    EXPECT_EQ(StartOf(1), 21609);
    History.DragTo(13000);
    EXPECT_FALSE(History.CanUndo());
    EXPECT_TRUE(History.EndDrag());
    EXPECT_EQ(StartOf(1), 12789);
    EXPECT_EQ(History.Undo(), 1);
    EXPECT_EQ(Doc.Track(), Start);
    EXPECT_FALSE(History.CanUndo());
    // A drag that ends where it began is no step.
    History.BeginDrag(2);
    History.DragTo(30000);
    History.DragTo(22050);
    EXPECT_FALSE(History.EndDrag());
    EXPECT_FALSE(History.CanUndo());
}

}  // namespace
}  // namespace quorvane
