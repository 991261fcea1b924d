#pragma once

#include <cstdint>

namespace fumikura::smtp {

// How far a send has got, as Transport::progress reports it.
struct Progress {
    enum class Stage {
        // 接続中: the connection, the greeting, TLS, the sign-in and the envelope.
        Connecting,
        // 送信中: the message itself is going out.
        Sending,
        // 応答待ち: the whole message has gone; the server has not yet said it took it.
        Waiting,
    };
    Stage stage = Stage::Connecting;
    std::uint64_t sent = 0;  // bytes of the message handed to the server so far
    std::uint64_t total = 0; // bytes of the whole message, known before the connection
};

} // namespace fumikura::smtp
