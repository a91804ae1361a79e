// SPDX-License-Identifier: MIT
// CleanName per name, on realistic names and on the worst cases the 255-byte
// cap allows. The Time column is ns per name.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cleaning.h"

namespace {

// Names as they come from downloads: 40 to 80 bytes, some tagged, most not.
const std::vector<std::string> kRealistic = {
    "01_-_Artist_Name_-_Some_Long_Track_Title_(Original_Mix)-dsp.mp3",
    "Artist Name - Some Long Track Title (Original Mix).mp3",
    "The_Band-Album_Title-2004-Track_Name_Here_Remastered-ego.flac",
    "Various Artists - Compilation Volume 3 - 07 - Another Song.ogg",
    "DJ_Someone_-_Live_At_The_Club_Night_Session_Part_2_128_bpm.mp3",
    "artist-title_of_the_song_extended_version-1999-sour.mp3",
    "Another Artist feat. Guest - A Title With Dots v1.2 Mix.m4a",
    "some_artist-some_track_title_radio_edit-web-2019-ms.mp3",
};

std::vector<std::string> WorstCases() {
  std::string stacked = "x";  // every tag once, in table order from the dot
  for (const char* tag : {"-1999-sour", "-qdp", "-bpm", "-ms", "-nme", "-rns", "-nbd", "-apc",
                          "-cmg", "-emi", "-bmi", "-gns", "-dtv", "-cms", "-ego", "-dsp"})
    stacked += tag;
  stacked += ".mp3";
  std::string repeated = "x";  // one tag, as often as fits
  while (repeated.size() + 4 + 4 <= 255) repeated += "-dsp";
  repeated += ".mp3";
  return {
      std::string(255, 'a'),  // long, no dot
      [] {
        std::string s;
        while (s.size() < 255) s += "a.";
        return s.substr(0, 255);
      }(),
      [] {
        std::string s;
        while (s.size() < 255) s += "-ds.";
        return s.substr(0, 255);
      }(),
      [] {
        std::string s;
        while (s.size() < 255) s += "a_";
        return s.substr(0, 255);
      }(),
      stacked,
      repeated,
  };
}

// Cleans one of `names` per iteration, in turn, so that the time per
// iteration is the time per name.
void CleanNames(benchmark::State& state, const std::vector<std::string>& names) {
  std::vector<NameString> inputs;
  for (const std::string& name : names) inputs.push_back(MakeName(name));
  std::size_t next = 0;
  for (auto _ : state) {
    NameString name = inputs[next];
    if (++next == inputs.size()) next = 0;
    CleanName(name);
    benchmark::DoNotOptimize(name);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CleanRealisticName(benchmark::State& state) { CleanNames(state, kRealistic); }
BENCHMARK(BM_CleanRealisticName);

void BM_CleanWorstCaseName(benchmark::State& state) {
  static const std::vector<std::string> names = WorstCases();
  CleanNames(state, names);
}
BENCHMARK(BM_CleanWorstCaseName);

// Each worst case alone, to see which costs most.
void BM_CleanEachWorstCase(benchmark::State& state) {
  static const std::vector<std::string> names = WorstCases();
  CleanNames(state, {names[static_cast<std::size_t>(state.range(0))]});
}
BENCHMARK(BM_CleanEachWorstCase)->DenseRange(0, 5);

}  // namespace

BENCHMARK_MAIN();
