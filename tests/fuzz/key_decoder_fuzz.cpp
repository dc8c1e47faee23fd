// Arbitrary terminal input through the key decoder: every key it gives is a real keystroke,
// it gives no more inputs than bytes, and after a timeout nothing is left pending. The first
// byte chooses whether a terminal's own sequences (one a prefix of another) and the 8-bit
// controls are in use.

#include <cstdint>
#include <cstdlib>

#include "terminal/key_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    terminal::KeyDecoder decoder;
    if (size > 0) {
        if (data[0] & 1) {
            decoder.setEightBitControls(true);
        }
        if (data[0] & 2) {
            using platform::extended;
            decoder.setTerminalKeys({{"\x1b[M", extended(platform::scan::kF1)},
                                     {"\x1b[P", extended(platform::scan::kF4)},
                                     {"\x1b[1", extended(platform::scan::kHome)},
                                     {"\x1b[11~", extended(platform::scan::kF1)},
                                     {"\x9b"
                                      "A",
                                      extended(platform::scan::kUp)}});
        }
        ++data;
        --size;
    }
    std::size_t inputs = 0;
    auto drain = [&] {
        while (auto input = decoder.take()) {
            ++inputs;
            if (input->kind == platform::InputKind::Key && input->key.code == 0 &&
                input->key.scan == 0) {
                std::abort();  // an empty keystroke
            }
            if (input->kind == platform::InputKind::None ||
                input->kind == platform::InputKind::Hangup) {
                std::abort();  // the decoder only ever gives keys and unmappable characters
            }
        }
    };
    for (std::size_t i = 0; i < size; ++i) {
        // A byte of 0xFF stands for a pause long enough for the Esc timeout.
        if (data[i] == 0xFF) {
            decoder.timeout();
        } else {
            decoder.add(data[i]);
        }
        drain();
    }
    decoder.timeout();
    drain();
    if (decoder.pending() || inputs > size + 1) {
        std::abort();
    }
    return 0;
}
