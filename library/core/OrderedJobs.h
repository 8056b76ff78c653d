// Jobs run side by side whose results are taken one by one in job order: an
// import prepares its files on several threads and commits them in order, so
// a failure leaves written exactly the files before it.
#pragma once

#include <cstddef>
#include <functional>

// work(i) runs on helper threads for each i in [0, count), at most `ahead`
// jobs beyond the first result not yet taken; take(i) runs on the calling
// thread in job order, and no further job starts once it returns false.
// Returns when every started job has ended.
void RunInOrder(size_t count, size_t ahead, const std::function<void(size_t)>& work,
                const std::function<bool(size_t)>& take);
