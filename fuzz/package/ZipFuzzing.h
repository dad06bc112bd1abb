#pragma once
// What the fuzz targets of the zip-based readers (.xlsx, .ods) share: a mutator that keeps
// most inputs valid zip containers (it takes one part out, lets libFuzzer mutate it, and
// packs the parts again, stored, with right sizes and checksums, so that mutations reach the
// XML scanner instead of dying in the inflater; one mutation in four works on the raw bytes,
// for the container itself), and the reading of every row of every sheet.

#include <cstddef>
#include <cstdint>

#include "platform/workbook/WorkbookReader.h"

namespace fuzzing {

std::size_t mutateZip(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed);

/// Reads every row of every sheet, and the first row again after a rewind, touching every
/// byte of every text so that a view into freed memory is reported.
void readEverything(workbook::Workbook& book);

}  // namespace fuzzing
