// The job list: AddJob with its refresh levels, RemoveJob, the data requests.
#include <gtest/gtest.h>

#include "ControlFixture.h"

namespace {

// A 400 x 400 control in the default view whose "orbit" jobs draw one red point at the
// origin, pixel (200, 200).
struct JobListTest : ::testing::Test {
  std::unique_ptr<TVisualizationControl2D> FControl = MakeControl(400, 400);
  // The third component is the point's colour with red in the low byte, so 0x0000FF shows up as
  // 0xFF0000 through RGBAt.
  TKvSet FRed = MakeSet({RealVector3(0, 0, 0x0000FF)});
  TKvSet FGreen = MakeSet({RealVector3(0, 0, 0x00FF00)});
  QStringList FRequests;

  void SetUp() override {
    // Any name except "green" gets the red set. The job receives a pointer to a member of the
    // fixture, not a set of its own, which lets a test compare PointSetRef with &FGreen.
    FControl->OnPointSetRequest = [this](const QString& Name, PKvSet& P) {
      FRequests << Name;
      P = Name == "green" ? &FGreen : &FRed;
    };
    // Both images must exist before a test reads them, as the presented one is null until the
    // first Present. The black picture is also the baseline for telling whether a later call
    // repainted.
    FControl->Redraw();
    FControl->Present();
  }
};

}  // namespace

TEST_F(JobListTest, ANewControlPaintsOnlyTheBackground) {
  EXPECT_EQ(CountColour(FControl->Frame(), 0), 400 * 400);
  // The blank job that a new control holds asks for no data.
  EXPECT_TRUE(FRequests.isEmpty());
}

TEST_F(JobListTest, AddJobRefreshLevels) {
  FControl->AddJob(MakeJob(diColoredPointSet, "orbit"), 0);
  EXPECT_EQ(RGBAt(FControl->Frame(), 200, 200), 0u);
  FControl->AddJob(MakeJob(diColoredPointSet, "orbit"), 1);
  EXPECT_EQ(RGBAt(FControl->Frame(), 200, 200), 0xFF0000u);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 200, 200), 0u);
  FControl->AddJob(MakeJob(diColoredPointSet, "green"), 2);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 200, 200), 0x00FF00u);
  FControl->AddJob(MakeJob(diColoredPointSet, "orbit"), 3);  // other values: append only
  EXPECT_EQ(RGBAt(FControl->Frame(), 200, 200), 0x00FF00u);
  // The blank job of the constructor plus the four added here; the refresh level has no influence
  // on the appending.
  EXPECT_EQ(FControl->DrawJobs.size(), 5u);
  // Levels 1 and 2 paint just the job being added. Had either redrawn the list, the "orbit"
  // appended at level 0 would have been requested as well.
  EXPECT_EQ(FRequests, QStringList({"orbit", "green"}));
}

TEST_F(JobListTest, AJobAddedOnTopIsRestackedByTheNextRedraw) {
  FControl->AddJob(MakeJob(diColoredPointSet, "green"), 1);
  // Placed under "green" directly in the list, so nothing is repainted. The list now says red
  // below green, though the frame has seen only green.
  FControl->DrawJobs.insert(FControl->DrawJobs.begin() + 1, MakeJob(diColoredPointSet, "orbit"));
  FControl->AddJob(MakeJob(diColoredPointSet, "orbit"), 0);
  EXPECT_EQ(RGBAt(FControl->Frame(), 200, 200), 0x00FF00u);
  FControl->DrawJobs.resize(3);  // "orbit", then "green" on top
  // Level 1 paints the new job over the existing frame, so red covers green until a full redraw
  // follows the list order again.
  FControl->AddJob(MakeJob(diColoredPointSet, "orbit"), 1);
  EXPECT_EQ(RGBAt(FControl->Frame(), 200, 200), 0xFF0000u);
  FControl->DrawJobs.resize(3);
  FControl->Redraw();
  EXPECT_EQ(RGBAt(FControl->Frame(), 200, 200), 0x00FF00u);
}

TEST_F(JobListTest, RemoveJobBlanksTheFirstExactMatchOnly) {
  FControl->AddJob(MakeJob(diColoredPointSet, "orbit"), 0);
  TDrawJob2D Second = MakeJob(diColoredPointSet, "orbit");
  // A mark that tells the two "orbit" jobs apart, so that the check on DrawJobs[2] proves the
  // first one was blanked.
  Second.Style.Color = 0x123456;
  FControl->AddJob(Second, 0);
  // The name comparison is case-sensitive.
  EXPECT_FALSE(FControl->RemoveJob("Orbit", 0));
  EXPECT_TRUE(FControl->RemoveJob("orbit", 1));
  ASSERT_EQ(FControl->DrawJobs.size(), 3u);  // never shrinks
  // Index 1, because the constructor's blank job holds index 0. A removed job is reset to the
  // default values rather than to zeros, and the jobs after it keep their indices.
  const TDrawJob2D& Blank = FControl->DrawJobs[1];
  EXPECT_EQ(Blank.Kind, diNone);
  EXPECT_TRUE(Blank.Name.isEmpty());
  EXPECT_EQ(Blank.Style.Color, 0xFFFFFFu);
  EXPECT_EQ(Blank.Style.FillColor, 0xFFFFFFu);
  EXPECT_EQ(Blank.Style.PenWidth, 1);
  EXPECT_EQ(Blank.Style.FontName, "Arial");
  EXPECT_EQ(Blank.Radius, 4);
  EXPECT_EQ(Blank.P2, RealVector2(1, 1));
  EXPECT_TRUE(Blank.FontSizeInPixels);
  EXPECT_EQ(FControl->DrawJobs[2].Style.Color, 0x123456u);
  // The second "orbit" is still painted by the redraw of refresh 1.
  EXPECT_EQ(RGBAt(FControl->Frame(), 200, 200), 0xFF0000u);
}

TEST_F(JobListTest, RemoveJobRefreshesWhetherFoundOrNot) {
  FControl->AddJob(MakeJob(diColoredPointSet, "orbit"), 1);
  // Setting the colour paints nothing by itself, so the corner pixel reveals which calls redraw:
  // none at level 0, the frame alone at level 1, the presented image too at level 2.
  FControl->BgColor = 0x00FF00;
  EXPECT_FALSE(FControl->RemoveJob("nothing", 0));
  EXPECT_EQ(RGBAt(FControl->Frame(), 0, 0), 0u);
  EXPECT_FALSE(FControl->RemoveJob("nothing", 1));
  EXPECT_EQ(RGBAt(FControl->Frame(), 0, 0), 0x00FF00u);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 0, 0), 0u);
  EXPECT_TRUE(FControl->RemoveJob("orbit", 2));
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 0, 0), 0x00FF00u);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 200, 200), 0x00FF00u);
}

TEST_F(JobListTest, TheRequestStartsFromThePreviousReference) {
  FControl->AddJob(MakeJob(diColoredPointSet, "green"), 1);
  ASSERT_EQ(FControl->PointSetRef, &FGreen);
  // A handler that leaves the reference alone gets the previous set drawn.
  PKvSet Seen = nullptr;
  FControl->OnPointSetRequest = [&](const QString&, PKvSet& P) { Seen = P; };
  // Drops the "green" job, so that the one request in the redraw comes from "other".
  FControl->DrawJobs.resize(1);
  // The new background wipes the old green point, so green at the origin afterwards must have been
  // painted from the kept reference.
  FControl->BgColor = 0x808080;
  FControl->AddJob(MakeJob(diColoredPointSet, "other"), 0);
  FControl->Redraw();
  EXPECT_EQ(Seen, &FGreen);
  EXPECT_EQ(RGBAt(FControl->Frame(), 200, 200), 0x00FF00u);
}

TEST_F(JobListTest, JobsAddedDuringAPaintWaitForTheNextPass) {
  FControl->AddJob(MakeJob(diColoredPointSet, "orbit"), 0);
  int Calls = 0;
  FControl->OnPointSetRequest = [&](const QString&, PKvSet& P) {
    P = &FRed;
    // Adds a job on the first call only; otherwise the list would grow with each request. Level 0
    // keeps the nested call from painting in the middle of the pass.
    if (++Calls == 1) FControl->AddJob(MakeJob(diColoredPointSet, "late"), 0);
  };
  FControl->Redraw();
  EXPECT_EQ(Calls, 1);
  FControl->Redraw();
  // The first pass makes one call although the list has grown meanwhile; the second paints "orbit"
  // and "late", and 1 + 2 = 3.
  EXPECT_EQ(Calls, 3);
}

TEST(AnchorMap, NamesEveryAnchor) {
  ASSERT_EQ(AnchorMap.size(), 9u);
  EXPECT_STREQ(AnchorMap[0].Name, "top-left");
  EXPECT_EQ(AnchorMap[0].Anchor, AnchorTopLeft);
  EXPECT_STREQ(AnchorMap[4].Name, "middle-center");
  EXPECT_EQ(AnchorMap[4].Anchor, AnchorMiddleCenter);
  EXPECT_STREQ(AnchorMap[8].Name, "bottom-right");
  EXPECT_EQ(AnchorMap[8].Anchor, (TTextAnchor{2, 2}));
  // Entries run row by row, index = 3 * row + column, so 5 is the right column of the middle row.
  // Being unsymmetric, {2, 1} shows that the column comes first, which {2, 2} could not.
  EXPECT_EQ(AnchorMap[5].Anchor, (TTextAnchor{2, 1}));
}
