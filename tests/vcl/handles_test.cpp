// Window handles: unique, in range, not guessable from one another.
#include <vnVcl.h>

#include <QSet>
#include <gtest/gtest.h>

TEST(Handles, ManyHandlesAreUniquePositiveAndBelow2Pow53)
{
  QSet<qint64> seen;
  const int count = 200000;
  seen.reserve(count);
  for (int i = 0; i < count; ++i) {
    const qint64 h = vnAllocateHandle();
    ASSERT_GT(h, 0);
    ASSERT_LE(h, THandleAllocator::MaxHandle);
    ASSERT_FALSE(seen.contains(h)) << "handle reused after " << i;
    seen.insert(h);
  }
}

TEST(Handles, HandlesUseTheWholeRangeAndDoNotFollowACounter)
{
  // Consecutive handles differ by more than a small step, and the high bits vary.
  qint64 prev = vnAllocateHandle();
  int small = 0, high = 0;
  for (int i = 0; i < 1000; ++i) {
    const qint64 h = vnAllocateHandle();
    small += qAbs(h - prev) < (qint64(1) << 32);
    high += h > (qint64(1) << 52);
    prev = h;
  }
  EXPECT_LT(small, 5);
  EXPECT_GT(high, 350);  // about half lie in the upper half of the range
}

TEST(Handles, KeyDecidesTheSequence)
{
  THandleAllocator a(QByteArray(32, 'a')), sameKey(QByteArray(32, 'a')), otherKey(QByteArray(32, 'b'));
  THandleAllocator random1, random2;  // fresh system keys, as in two processes
  int sameAsOther = 0, sameAsRandom = 0;
  for (int i = 0; i < 100; ++i) {
    const qint64 h = a.Allocate();
    EXPECT_EQ(h, sameKey.Allocate());
    sameAsOther += h == otherKey.Allocate();
    sameAsRandom += random1.Allocate() == random2.Allocate();
  }
  EXPECT_EQ(sameAsOther, 0);
  EXPECT_EQ(sameAsRandom, 0);
}

TEST(Handles, WindowedControlsGetHandlesOnFirstUseFormsAtCreation)
{
  TForm form;
  EXPECT_TRUE(form.HandleAllocated());
  TButton button;
  EXPECT_FALSE(button.HandleAllocated());
  const qint64 h = button.Handle();
  EXPECT_TRUE(button.HandleAllocated());
  EXPECT_EQ(button.Handle(), h);
  EXPECT_NE(h, form.Handle());
}
