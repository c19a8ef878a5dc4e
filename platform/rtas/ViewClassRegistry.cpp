// Process-wide view class table; hosts may ask for views on any thread.
#include "platform/rtas/ViewClassRegistry.h"

#include <map>
#include <mutex>

namespace {
// Keeps a table from class names to creators behind one mutex, which Register and Find each hold
// while they use the table. Both the table and the mutex are built at first use, so a class can
// register while other globals are still being initialised.
std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, CCustomView::Creator>& Table()
{
    static std::map<std::string, CCustomView::Creator> table;
    return table;
}
} // namespace

void ViewClassRegistry::Register(const std::string& name, CCustomView::Creator creator)
{
    std::lock_guard<std::mutex> guard(TableLock());
    if (creator) {
        Table()[name] = creator;
    } else {
        Table().erase(name);
    }
}

CCustomView::Creator ViewClassRegistry::Find(const std::string& name)
{
    std::lock_guard<std::mutex> guard(TableLock());
    // Unlike operator[], find adds no entry for an unknown name.
    auto found = Table().find(name);
    return found == Table().end() ? nullptr : found->second;
}
