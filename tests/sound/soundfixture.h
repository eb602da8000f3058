#pragma once
#include <cstdint>
#include <string>

#include "kernel/filefixture.h"

// Little-endian pieces of the sample files the tests write.
inline std::string le16(uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
inline std::string le32(uint32_t v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// A RIFF WAVE file: the format chunk (with extra bytes when asked), optional
// chunks before the samples, then the "data" chunk.
struct tWavSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    std::string fmtExtra;
    std::string beforeData;
    std::string samples = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
};

inline std::string makeWav(const tWavSpec& s)
{
    uint16_t blockAlign = uint16_t(s.channels * s.bits / 8);
    std::string fmt = le16(s.formatTag) + le16(s.channels) + le32(s.rate) + le32(s.rate * blockAlign) +
                      le16(blockAlign) + le16(s.bits) + s.fmtExtra;
    std::string body = "WAVE" + std::string("fmt ") + le32(uint32_t(fmt.size())) + fmt + s.beforeData + "data" +
                       le32(uint32_t(s.samples.size())) + s.samples;
    return "RIFF" + le32(uint32_t(body.size())) + body;
}
