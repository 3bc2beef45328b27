/*
 * Writes signed 8-bit mono samples to a 16-bit PCM WAV file through libsndfile. Samples collect in
 * a fixed-size buffer that is written out whenever it fills and once more at close(). The first
 * write or close failure is kept in `failure` and returned by close(), so append() can stay
 * silent.
 */
#include "wav_file.h"

#include <sndfile.h>

namespace {
// Stores the reason only when the caller passed somewhere to put it, and always returns false.
bool fail(std::string* error, const std::string& reason) {
  if (error)
    *error = reason;
  return false;
}

// A signed 8-bit sample in the top byte of a 16-bit one: exact, and the sign is kept.
constexpr int kEightToSixteenBits = 256;
// Samples gathered before each write to the file (about 1.4 s of tone).
constexpr size_t kBufferedSamples = 16384;
}  // namespace

WavWriter::~WavWriter() {
  close(nullptr);
}

bool WavWriter::open(const std::string& p, int sampleRate, std::string* error) {
  // Any file still open is finished first, so one writer can be reused for a new path.
  close(nullptr);
  if (sampleRate <= 0)
    return fail(error, "sample rate must be positive");
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file = sf_open(p.c_str(), SFM_WRITE, &info);
  if (!file)
    return fail(error, p + ": " + sf_strerror(nullptr));
  path = p;
  // A failure kept from an earlier file must not be reported for this one.
  failure.clear();
  buffer.reserve(kBufferedSamples);
  return true;
}

void WavWriter::append(const int8_t* samples, size_t count) {
  if (!file)
    return;
  for (size_t i = 0; i < count; ++i) {
    // Example: -128 becomes -32768 and 127 becomes 32512.
    buffer.push_back(static_cast<short>(samples[i] * kEightToSixteenBits));
    if (buffer.size() == kBufferedSamples)
      writeBuffered();
  }
}

void WavWriter::writeBuffered() {
  if (buffer.empty())
    return;
  const sf_count_t written =
      sf_write_short(file, buffer.data(), static_cast<sf_count_t>(buffer.size()));
  // Only the first failure is kept; later ones would hide the cause.
  if (written != static_cast<sf_count_t>(buffer.size()) && failure.empty())
    failure = path + ": " + sf_strerror(file);
  buffer.clear();
}

bool WavWriter::close(std::string* error) {
  // Closing twice, or without open(), succeeds and reports nothing.
  if (!file)
    return true;
  // The buffered tail goes out before sf_close, so the header's length counts it.
  writeBuffered();
  const int closed = sf_close(file);
  file = nullptr;
  if (failure.empty() && closed != 0)
    failure = path + ": " + sf_error_number(closed);
  if (!failure.empty())
    return fail(error, failure);
  return true;
}

bool writeWav(const std::string& path, const std::vector<int8_t>& samples, int sampleRate,
              std::string* error) {
  WavWriter writer;
  if (!writer.open(path, sampleRate, error))
    return false;
  writer.append(samples.data(), samples.size());
  return writer.close(error);
}
