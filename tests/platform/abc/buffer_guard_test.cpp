// The record-buffer guard: the buffer comes back on every way out of the scope.
#include <stdexcept>

#include "abc_schema.hpp"
#include "platform/abc/buffer_guard.hpp"

namespace abctest {
namespace {

TEST_F(AbcTest, BufferGuardPutsTheBufferBackOnReturnAndOnAnException) {
  const auto acme = vendor("Acme", "ACME");
  vendor("Bolt", "BOLT");
  FVENDOR.clear();
  FV.VendorName = "typed, not saved";
  FV.Code = "TYPED";

  // A read that moves the buffer and then throws half way.
  auto read_then_fail = [&] {
    klv::abc::BufferGuard keep(FV);
    FVENDOR.clear();
    FV.VendorID = acme;
    if (FVENDOR.get(FVENDOR.KeyVendorID) != 0) return false;
    EXPECT_EQ(FV.VendorName, "Acme");
    EXPECT_EQ(keep.Kept().VendorName, "typed, not saved");
    throw std::runtime_error("lost the network");
  };
  EXPECT_THROW(read_then_fail(), std::runtime_error);
  EXPECT_EQ(FV.VendorName, "typed, not saved");
  EXPECT_EQ(FV.Code, "TYPED");
  EXPECT_EQ(FV.VendorID, 0U);

  // Restore puts it back at once and again at the end; Release keeps what is there.
  {
    klv::abc::BufferGuard keep(FV);
    FV.Code = "ONE";
    keep.Restore();
    EXPECT_EQ(FV.Code, "TYPED");
    FV.Code = "TWO";
  }
  EXPECT_EQ(FV.Code, "TYPED");
  {
    klv::abc::BufferGuard keep(FV);
    FV.Code = "KEPT";
    keep.Release();
  }
  EXPECT_EQ(FV.Code, "KEPT");
}

}  // namespace
}  // namespace abctest
