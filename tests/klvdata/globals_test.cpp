// The suite's globals: the request and response per thread, the parameter globals one per
// process, the tag toggle keeping ids unique and ascending, and the job search buffer by
// its prefix.
#include "klvdata/globals.hpp"

#include <gtest/gtest.h>

#include <thread>

using namespace klvdata;

TEST(Globals, RequestAndResponseArePerThread) {
  GLOBALREQUEST = ChangeRecord;
  GLOBALRESPONSE = RequestCompleted;
  Long seenRequest = -1, seenResponse = -1;
  std::thread([&] {
    seenRequest = GLOBALREQUEST;
    seenResponse = GLOBALRESPONSE;
    GLOBALREQUEST = InsertRecord;
  }).join();
  EXPECT_EQ(seenRequest, 0);
  EXPECT_EQ(seenResponse, 0);
  EXPECT_EQ(GLOBALREQUEST, ChangeRecord);
  ResetGlobals();
  EXPECT_EQ(GLOBALREQUEST, 0);
}

TEST(Globals, ParameterGlobalsAreOnePerProcess) {
  REPORTFILTER = "POSTING";
  DECIMALVARIABLE = *klv::rt::Dec::parse("12.12");
  std::thread([] {
    EXPECT_TRUE(REPORTFILTER == "POSTING");
    REPORTFILTER = "APChecks";
  }).join();
  EXPECT_TRUE(REPORTFILTER == "APChecks");
  EXPECT_EQ(REPORTFILTER.size(), 3000u);
  EXPECT_EQ(DECIMALVARIABLE.units(), 1212);
  ResetGlobals();
  EXPECT_TRUE(REPORTFILTER.blank());
}

TEST(Globals, ToggleTagKeepsIdsUniqueAndAscending) {
  ResetGlobals();
  for (Long id : {30, 10, 20, 10, 40}) ToggleTag(TAGQUE, id);
  ASSERT_EQ(TAGQUE.records(), 3);
  Long expected[] = {20, 30, 40};
  for (Long i = 1; i <= 3; ++i) {
    TAGQUE.get(i);
    EXPECT_EQ(TAGQUE.buf.TAGID, expected[i - 1]);
  }
  EXPECT_FALSE(ToggleTag(TAGQUE, 30));
  EXPECT_TRUE(ToggleTag(TAGQUE, 25));
  TAGQUE.get(2);
  EXPECT_EQ(TAGQUE.buf.TAGID, 25);
}

TEST(Globals, JobSearchBufferIsReachableByItsPrefix) {
  JBQ.JOBID = "A1";
  JBQ.JOBNAME = "Main Street";
  JOBSEARCHQ.add();
  EXPECT_TRUE(JOBSEARCHQ.at(1).JOBNAME == "Main Street");
  JOBSEARCHQ.free();
}
