/*
 * Checks that NameOrder::Sort orders paths by file name, with digit runs compared by value and
 * letters without case, and uses the folder only to separate equal names. Each case sorts a list
 * and its reverse, and both must give the expected order.
 */
#include "files/NameOrder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Turns the UTF-8 literals into the QString paths that Sort works on, keeping their order.
QStringList Paths(const std::vector<const char*>& utf8) {
    QStringList paths;
    for (const char* path : utf8)
        paths << QString::fromUtf8(path);
    return paths;
}

TEST(NameOrder, ListsFileNamesAsAFileManagerDoes) {
    struct Case {
        const char* name;
        std::vector<const char*> given;
        std::vector<const char*> sorted;
    };
    const Case cases[] = {
        {"numbers by value",
         {"/p/10.jpg", "/p/9.jpg", "/p/1.jpg"},
         {"/p/1.jpg", "/p/9.jpg", "/p/10.jpg"}},
        {"numbers inside names",
         {"/p/stage12b.jpg", "/p/stage2b.jpg", "/p/stage2a.jpg"},
         {"/p/stage2a.jpg", "/p/stage2b.jpg", "/p/stage12b.jpg"}},
        {"leading zeros", {"/p/010.jpg", "/p/9.jpg"}, {"/p/9.jpg", "/p/010.jpg"}},
        {"letters without case",
         {"/p/b.JPG", "/p/A.jpg", "/p/c.jpg"},
         {"/p/A.jpg", "/p/b.JPG", "/p/c.jpg"}},
        {"the name, not the folder", {"/a/z.jpg", "/z/a.jpg"}, {"/z/a.jpg", "/a/z.jpg"}},
        {"a prefix first", {"/p/ab.jpg", "/p/a.jpg"}, {"/p/a.jpg", "/p/ab.jpg"}},
        {"equal names by path", {"/q/a.jpg", "/p/a.jpg"}, {"/p/a.jpg", "/q/a.jpg"}},
        {"Japanese names",
         {"/p/ステージ10.jpg", "/p/ステージ2.jpg"},
         {"/p/ステージ2.jpg", "/p/ステージ10.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList paths = Paths(c.given);
        NameOrder::Sort(paths);
        EXPECT_EQ(paths, Paths(c.sorted));
        // The same whatever order they came in.
        QStringList reversed = Paths(c.given);
        // A comparison that took /q/a.jpg and /p/a.jpg for equal could leave them in the order
        // they came in; the reversed input would show that.
        std::reverse(reversed.begin(), reversed.end());
        NameOrder::Sort(reversed);
        EXPECT_EQ(reversed, Paths(c.sorted));
    }
}

} // namespace
