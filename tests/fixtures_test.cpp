/*
 * Runs real encoder output through the ID3v2, MPEG, Xing and LAME decoders and compares each
 * sorted result with a Record built from expected frame values. analyse fills a header buffer from
 * offset 0, lets id3v2 find where the first frame starts, fills a frame buffer from there, and
 * passes the record through mpeg, xing and lame in turn. An optional one-bit flip in the frame
 * shows that the LAME tag CRC covers bytes that no decoder reports.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "analyser/id3v2.hpp"
#include "analyser/lame.hpp"
#include "analyser/mpeg.hpp"
#include "analyser/xing.hpp"

// Real files cut from standard encoders' output (tests/fixtures/make-fixtures.sh),
// run through the four decoders as the file reader runs them.

namespace {

// Fixed capacities reused for every file; a frame buffer that reaches past the file's end keeps
// zeros there.
struct Buffers {
  kit::Buffer header{10};
  kit::Buffer frame{2881};
};

// Fills a buffer from `at` on, as far as the file goes; the rest stays zero.
void fill(std::ifstream& in, std::int64_t at, kit::Buffer& buf) {
  // A short read sets failbit, and seekg does nothing while it is set, so the flags must be
  // cleared before each seek.
  in.clear();
  in.seekg(at);
  in.read(reinterpret_cast<char*>(buf.bytes().data()), buf.capacity());
}

kit::Record analyse(const std::string& path, std::int64_t flip = -1) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  Buffers b;
  fill(in, 0, b.header);
  const kit::Record start = sonavik::id3v2::parse(b.header);
  // The frame is read from where id3v2::parse says the first frame begins, e.g. 1074 for
  // id3v24-lame.mp3.
  fill(in, *start.get("id3v2-offset").as<std::int64_t>(), b.frame);
  // Flips the lowest bit of one frame-relative byte after reading and before decoding, so all
  // three decoders see the same changed frame.
  if (flip >= 0) b.frame.bytes()[static_cast<std::size_t>(flip)] ^= 0x01;
  // Each decoder takes the frame and the record so far and returns a new one. A later step adds no
  // keys when an earlier one found nothing: the layer II record below has no lame-tag? key.
  kit::Record r = sonavik::mpeg::parse(b.frame, start);
  r = sonavik::xing::parse(b.frame, r);
  r = sonavik::lame::parse(b.frame, r);
  // The outer keys come back in sorted order, which is why the expected records list them
  // alphabetically.
  return r.sorted();
}

std::string fixture(const std::string& name) {
  return std::string(SONAVIK_FIXTURES) + "/" + name;
}

// Gives the Seq stored under sonavik.mpeg/header, keeping the bytes as the signed values the Frame
// holds.
kit::Seq header_of(std::array<std::int64_t, 4> h) {
  return {h[0], h[1], h[2], h[3]};
}

// Expected decoder values for one fixture frame; frame_length is a double, e.g. 417.0 or 208.0.
struct Frame {
  std::array<std::int64_t, 4> header;  // as signed bytes
  std::int64_t version, layer, bit_rate, sample_rate, channels, samples;
  double frame_length;
};

// Every fixture frame here is unpadded, so has-padding? is fixed to false.
kit::Record mpeg_record(const Frame& f) {
  return kit::Record(std::vector<kit::Entry>{
      {"sonavik.mpeg/version", f.version},
      {"sonavik.mpeg/has-padding?", false},
      {"sonavik.mpeg/sample-rate", f.sample_rate},
      {"sonavik.mpeg/num-channels", f.channels},
      {"sonavik.mpeg/bit-rate", f.bit_rate},
      {"sonavik.mpeg/frame-length", f.frame_length},
      {"sonavik.mpeg/num-samples", f.samples},
      {"sonavik.mpeg/header", header_of(f.header)},
      {"sonavik.mpeg/layer", f.layer},
  });
}

kit::Record xing_record(const char* keyword, std::int64_t offset) {
  return kit::Record{}.put("sonavik.xing/keyword", keyword).put("sonavik.xing/offset", offset);
}

// Every LAME fixture expects the same encoder text and revision 0; only the CRC result varies.
kit::Record lame_record(bool crc_valid) {
  return kit::Record{}
      .put("sonavik.lame/encoder", "LAME3.100")
      .put("sonavik.lame/revision", 0)
      .put("sonavik.lame/crc-valid?", crc_valid);
}

// The whole record of a file whose first frame carries an accepted tag.
kit::Record lame_file(std::int64_t id3v2_offset, const Frame& f, const char* keyword,
                      std::int64_t id_at, bool crc_valid = true) {
  // Listed alphabetically to match the sorted record from analyse.
  return kit::Record(std::vector<kit::Entry>{
      {"id3v2-offset", id3v2_offset},
      {"lame", lame_record(crc_valid)},
      {"lame-tag?", true},
      {"mpeg", mpeg_record(f)},
      {"mpeg-valid?", true},
      {"xing", xing_record(keyword, id_at)},
      {"xing-tag?", true},
  });
}

const Frame stereo_128k_44k{{-1, -5, -112, 4}, 1, 3, 128000, 44100, 2, 1152, 417.0};
const Frame joint_128k_44k{{-1, -5, -112, 100}, 1, 3, 128000, 44100, 2, 1152, 417.0};
const Frame mono_64k_44k{{-1, -5, 80, -60}, 1, 3, 64000, 44100, 1, 1152, 208.0};
const Frame joint_64k_22k{{-1, -13, -128, 100}, 2, 3, 64000, 22050, 2, 576, 208.0};
const Frame mono_64k_22k{{-1, -13, -128, -60}, 2, 3, 64000, 22050, 1, 576, 208.0};

// id_at is the frame-relative offset expected under sonavik.xing/offset; id3v2_offset is where the
// frame starts in the file.
struct LameCase {
  std::string path;
  std::int64_t id3v2_offset;
  Frame frame;
  const char* keyword;
  std::int64_t id_at;
};

// Two files start with an ID3v2 tag, so their frames start at 1074 and 314; the last file comes
// from the samples directory, not the fixtures.
std::vector<LameCase> lame_cases() {
  return {
      {fixture("lame-stereo-44k.mp3"), 0, stereo_128k_44k, "Info", 36},
      {fixture("lame-joint-44k-vbr.mp3"), 0, joint_128k_44k, "Xing", 36},
      {fixture("lame-mono-44k.mp3"), 0, mono_64k_44k, "Info", 21},
      {fixture("lame-joint-22k.mp3"), 0, joint_64k_22k, "Info", 21},
      {fixture("lame-mono-22k.mp3"), 0, mono_64k_22k, "Info", 13},
      {fixture("id3v24-lame.mp3"), 1074, joint_128k_44k, "Xing", 36},
      {fixture("id3v23-lame.mp3"), 314, joint_128k_44k, "Xing", 36},
      {std::string(SONAVIK_SAMPLES) + "/sample.mp3", 0, joint_128k_44k, "Info", 36},
  };
}

}  // namespace

TEST(fixtures, lame_encoded_files_decode_whole_with_a_valid_tag_crc) {
  for (const LameCase& c : lame_cases()) {
    EXPECT_EQ(analyse(c.path), lame_file(c.id3v2_offset, c.frame, c.keyword, c.id_at)) << c.path;
  }
}

TEST(fixtures, one_flipped_byte_before_the_tag_crc_makes_it_invalid) {
  for (const LameCase& c : lame_cases()) {
    // Side information, table of contents, quality field: none is read by
    // another decoder, so only the CRC sees the change.
    for (const std::int64_t at : {5, 100, 130}) {
      // Only crc-valid? turns false; the encoder text, keyword and offsets stay as in the
      // unflipped run.
      EXPECT_EQ(analyse(c.path, at),
                lame_file(c.id3v2_offset, c.frame, c.keyword, c.id_at, /*crc_valid=*/false))
          << c.path << ", byte " << at;
    }
  }
}

TEST(fixtures, files_without_a_lame_tag_stop_at_the_step_that_finds_none) {
  // The layer II file stops after xing finds no tag, so neither a xing record nor a lame-tag? key
  // appears.
  const kit::Record layer2{std::vector<kit::Entry>{
      {"id3v2-offset", 0},
      {"mpeg", mpeg_record({{-1, -3, -96, 4}, 1, 2, 192000, 44100, 2, 1152, 626.0})},
      {"mpeg-valid?", true},
      {"xing-tag?", false},
  }};
  EXPECT_EQ(analyse(fixture("twolame-layer2.mp2")), layer2);

  // This file has an Info header but no LAME tag, so lame-tag? is false and no lame record is
  // added.
  const kit::Record lavc{std::vector<kit::Entry>{
      {"id3v2-offset", 0},
      {"lame-tag?", false},
      {"mpeg", mpeg_record({{-1, -5, -112, 0}, 1, 3, 128000, 44100, 2, 1152, 417.0})},
      {"mpeg-valid?", true},
      {"xing", xing_record("Info", 36)},
      {"xing-tag?", true},
  }};
  EXPECT_EQ(analyse(fixture("ffmpeg-lavc-info.mp3")), lavc);

  // For ADTS data the mpeg record keeps only header, version and layer 0, yet mpeg-valid? is true
  // and no Xing tag is found.
  const kit::Record adts{std::vector<kit::Entry>{
      {"id3v2-offset", 0},
      {"mpeg", kit::Record{}
                   .put("sonavik.mpeg/header", header_of({-1, -15, 80, 64}))
                   .put("sonavik.mpeg/version", 2)
                   .put("sonavik.mpeg/layer", 0)},
      {"mpeg-valid?", true},
      {"xing-tag?", false},
  }};
  EXPECT_EQ(analyse(fixture("ffmpeg-adts.aac")), adts);
}
