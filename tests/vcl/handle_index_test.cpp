// The index of forms by handle: a long run of adds, replacements and removals against a plain
// map, on a table kept small so that searches wrap around its end and entries crowd together
// (where removing one must move the ones after it).
#include "vnHandleIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {
TCustomForm* formNo(int AIndex)
{
  return reinterpret_cast<TCustomForm*>(quintptr(AIndex + 1) * 16);
}
} // namespace

TEST(HandleIndex, AgreesWithAPlainMapThroughAddsReplacementsAndRemovals)
{
  for (const int live : {3, 40, 700}) {  // few, some, many entries: several table sizes
    std::mt19937_64 random{quint64(live)};
    THandleIndex index;
    std::map<qint64, TCustomForm*> model;
    std::vector<qint64> handles;
    for (int k = 0; k < live * 2; ++k)
      handles.push_back(qint64(random() >> 11) + 1);  // 1 .. 2^53, as window handles
    for (int step = 0; step < 20000; ++step) {
      const qint64 handle = handles[random() % handles.size()];
      if (random() % 3 == 0) {
        index.Remove(handle);
        model.erase(handle);
      } else {
        TCustomForm* form = formNo(step);
        index.Insert(handle, form);
        model[handle] = form;
      }
      if (step % 97 == 0) {
        ASSERT_EQ(index.Size(), model.size());
        for (const qint64 h : handles) {
          const auto found = model.find(h);
          ASSERT_EQ(index.Find(h), found == model.end() ? nullptr : found->second) << live << " " << step;
        }
      }
    }
  }
  THandleIndex empty;
  EXPECT_EQ(empty.Find(5), nullptr);
  empty.Remove(5);
  empty.Prefetch(5);
  empty.Insert(0, formNo(1));  // not a handle
  empty.Insert(-3, formNo(1));
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_EQ(empty.Find(0), nullptr);
}
