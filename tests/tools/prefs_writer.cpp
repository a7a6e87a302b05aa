// Writes the preference store in a loop until it is killed, for the crash test.
//
// Usage: prefs_writer <folder>
// Iteration n (counting on from the COUNT already stored) sets:
//   COUNT = n, THIRD = n / 3.0f, TEXT = "v<n>" plus (n % 7) * 300 filler letters,
//   ODD = n only while n is odd (deleted otherwise), MIXED = n as an int when n is even, else n + 0.25f as a float,
// then flushes as the end of a frame does. stdout gets "ready <count>" once the store is open and
// "<n>" after each flush returned, so the test knows what must have reached the disk.

#include "engine/platform/os/PreferenceStore.h"

#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    Engine::PreferenceStore& store = Engine::PreferenceStore::Instance();
    if (!store.Open(argv[1])) {
        std::fprintf(stderr, "prefs_writer: cannot open the store in %s\n", argv[1]);
        return 1;
    }
    std::int32_t n = store.GetInt("COUNT", 0);
    std::printf("ready %d\n", static_cast<int>(n));
    std::fflush(stdout);
    for (;;) {
        ++n;
        store.SetInt("COUNT", n);
        store.SetFloat("THIRD", static_cast<float>(n) / 3.0f);
        // Filler of changing length, so that a torn or mixed write would change the file's size.
        const std::string filler(static_cast<size_t>(n % 7) * 300, static_cast<char>('a' + n % 26));
        store.SetString("TEXT", "v" + std::to_string(n) + filler);
        if (n % 2 != 0)
            store.SetInt("ODD", n);
        else
            store.DeleteKey("ODD");
        if (n % 2 == 0)
            store.SetInt("MIXED", n);
        else
            store.SetFloat("MIXED", static_cast<float>(n) + 0.25f);
        if (!store.FlushIfDirty()) {
            std::fprintf(stderr, "prefs_writer: the flush of iteration %d failed\n", static_cast<int>(n));
            return 1;
        }
        std::printf("%d\n", static_cast<int>(n));
        std::fflush(stdout);
    }
}
