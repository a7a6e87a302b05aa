/*
 * Connects libFuzzer's entry point to the analytics queue round-trip check.
 */
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::RunForFuzzer(&Fuzz::AnalyticsQueueText, data, size);
}
