// The job list: AddJob with its refresh levels, RemoveJob, the data requests.
#include <gtest/gtest.h>

#include "ControlFixture.h"

namespace {

// A 400 x 400 control in the default view whose "orbit" jobs draw one red point at the
// origin, pixel (200, 200).
struct JobListTest : ::testing::Test {
  std::unique_ptr<TVisualizationControl2D> C = MakeControl(400, 400);
  TKvSet Red = MakeSet({RealVector3(0, 0, 0x0000FF)});
  TKvSet Green = MakeSet({RealVector3(0, 0, 0x00FF00)});
  QStringList Requests;

  void SetUp() override {
    C->OnPointSetRequest = [this](const QString& Name, PKvSet& P) {
      Requests << Name;
      P = Name == "green" ? &Green : &Red;
    };
    C->Redraw();
    C->Present();
  }
};

}  // namespace

TEST_F(JobListTest, ANewControlPaintsOnlyTheBackground) {
  EXPECT_EQ(CountColour(C->Frame(), 0), 400 * 400);
  EXPECT_TRUE(Requests.isEmpty());
}

TEST_F(JobListTest, AddJobRefreshLevels) {
  C->AddJob(MakeJob(diColoredPointSet, "orbit"), 0);
  EXPECT_EQ(RGBAt(C->Frame(), 200, 200), 0u);
  C->AddJob(MakeJob(diColoredPointSet, "orbit"), 1);
  EXPECT_EQ(RGBAt(C->Frame(), 200, 200), 0xFF0000u);
  EXPECT_EQ(RGBAt(C->PresentedImage(), 200, 200), 0u);
  C->AddJob(MakeJob(diColoredPointSet, "green"), 2);
  EXPECT_EQ(RGBAt(C->PresentedImage(), 200, 200), 0x00FF00u);
  C->AddJob(MakeJob(diColoredPointSet, "orbit"), 3);  // other values: append only
  EXPECT_EQ(RGBAt(C->Frame(), 200, 200), 0x00FF00u);
  EXPECT_EQ(C->DrawJobs.size(), 5u);
  EXPECT_EQ(Requests, QStringList({"orbit", "green"}));
}

TEST_F(JobListTest, AJobAddedOnTopIsRestackedByTheNextRedraw) {
  C->AddJob(MakeJob(diColoredPointSet, "green"), 1);
  C->DrawJobs.insert(C->DrawJobs.begin() + 1, MakeJob(diColoredPointSet, "orbit"));
  C->AddJob(MakeJob(diColoredPointSet, "orbit"), 0);
  EXPECT_EQ(RGBAt(C->Frame(), 200, 200), 0x00FF00u);
  C->DrawJobs.resize(3);  // "orbit", then "green" on top
  C->AddJob(MakeJob(diColoredPointSet, "orbit"), 1);
  EXPECT_EQ(RGBAt(C->Frame(), 200, 200), 0xFF0000u);
  C->DrawJobs.resize(3);
  C->Redraw();
  EXPECT_EQ(RGBAt(C->Frame(), 200, 200), 0x00FF00u);
}

TEST_F(JobListTest, RemoveJobBlanksTheFirstExactMatchOnly) {
  C->AddJob(MakeJob(diColoredPointSet, "orbit"), 0);
  TDrawJob2D Second = MakeJob(diColoredPointSet, "orbit");
  Second.Style.Color = 0x123456;
  C->AddJob(Second, 0);
  EXPECT_FALSE(C->RemoveJob("Orbit", 0));
  EXPECT_TRUE(C->RemoveJob("orbit", 1));
  ASSERT_EQ(C->DrawJobs.size(), 3u);  // never shrinks
  const TDrawJob2D& Blank = C->DrawJobs[1];
  EXPECT_EQ(Blank.Kind, diNone);
  EXPECT_TRUE(Blank.Name.isEmpty());
  EXPECT_EQ(Blank.Style.Color, 0xFFFFFFu);
  EXPECT_EQ(Blank.Style.FillColor, 0xFFFFFFu);
  EXPECT_EQ(Blank.Style.PenWidth, 1);
  EXPECT_EQ(Blank.Style.FontName, "Arial");
  EXPECT_EQ(Blank.Radius, 4);
  EXPECT_EQ(Blank.P2, RealVector2(1, 1));
  EXPECT_TRUE(Blank.FontSizeInPixels);
  EXPECT_EQ(C->DrawJobs[2].Style.Color, 0x123456u);
  // The second "orbit" is still painted by the redraw of refresh 1.
  EXPECT_EQ(RGBAt(C->Frame(), 200, 200), 0xFF0000u);
}

TEST_F(JobListTest, RemoveJobRefreshesWhetherFoundOrNot) {
  C->AddJob(MakeJob(diColoredPointSet, "orbit"), 1);
  C->BgColor = 0x00FF00;
  EXPECT_FALSE(C->RemoveJob("nothing", 0));
  EXPECT_EQ(RGBAt(C->Frame(), 0, 0), 0u);
  EXPECT_FALSE(C->RemoveJob("nothing", 1));
  EXPECT_EQ(RGBAt(C->Frame(), 0, 0), 0x00FF00u);
  EXPECT_EQ(RGBAt(C->PresentedImage(), 0, 0), 0u);
  EXPECT_TRUE(C->RemoveJob("orbit", 2));
  EXPECT_EQ(RGBAt(C->PresentedImage(), 0, 0), 0x00FF00u);
  EXPECT_EQ(RGBAt(C->PresentedImage(), 200, 200), 0x00FF00u);
}

TEST_F(JobListTest, TheRequestStartsFromThePreviousReference) {
  C->AddJob(MakeJob(diColoredPointSet, "green"), 1);
  ASSERT_EQ(C->PointSetRef, &Green);
  // A handler that leaves the reference alone gets the previous set drawn.
  PKvSet Seen = nullptr;
  C->OnPointSetRequest = [&](const QString&, PKvSet& P) { Seen = P; };
  C->DrawJobs.resize(1);
  C->BgColor = 0x808080;
  C->AddJob(MakeJob(diColoredPointSet, "other"), 0);
  C->Redraw();
  EXPECT_EQ(Seen, &Green);
  EXPECT_EQ(RGBAt(C->Frame(), 200, 200), 0x00FF00u);
}

TEST_F(JobListTest, JobsAddedDuringAPaintWaitForTheNextPass) {
  C->AddJob(MakeJob(diColoredPointSet, "orbit"), 0);
  int Calls = 0;
  C->OnPointSetRequest = [&](const QString&, PKvSet& P) {
    P = &Red;
    if (++Calls == 1) C->AddJob(MakeJob(diColoredPointSet, "late"), 0);
  };
  C->Redraw();
  EXPECT_EQ(Calls, 1);
  C->Redraw();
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
  EXPECT_EQ(AnchorMap[5].Anchor, (TTextAnchor{2, 1}));
}
