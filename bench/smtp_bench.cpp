// The sending component's side of bench/smtp_send.sh.
//
//   smtp_bench prepare FOLDER MESSAGE_BYTES
//       writes FOLDER/attachment.jpg, sized so that the whole message comes to about
//       MESSAGE_BYTES, and FOLDER/prepared.eml: the message the component builds for it (for
//       curl's command line to send the same bytes).
//   smtp_bench message FOLDER
//       writes FOLDER/prepared.eml for the FOLDER/attachment.jpg that is there already (a large
//       sparse file, say), piece by piece as a connection would read it; prints its size.
//   smtp_bench send SERVER FOLDER
//       sends that message once, the way the program does: sendMail() with the attachment's
//       path, which reads the file, builds the message and delivers it. Prints the microseconds
//       sendMail() took: what the user waits for in the running program, where the libraries
//       are loaded already (the first send of a process still pays libcurl's and GMime's
//       set-up).
//   smtp_bench repeat SERVER FOLDER COUNT
//       sends it COUNT times in one process and prints the microseconds of each send after the
//       first: the sends of a program that has sent before.
//   smtp_bench memory SERVER FOLDER
//       sends it once and prints the process's resident memory before the send (VmRSS, KiB), its
//       high-water mark after it (VmHWM, KiB) and the microseconds sendMail() took.
//   smtp_bench cancel SERVER FOLDER COUNT
//       starts the send COUNT times to a server that reads none of the message data, presses
//       cancel from another thread once the first bytes have gone, and prints the microseconds
//       from the press to sendMail()'s return: how long the user waits after pressing 中止.
//
// Every send passes a progress callback and a cancel flag, as the program's progress window does.

#include "MimeBuilder.h"
#include "SendMail.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace fumikura::smtp;

const char* const subject = "ベンチマーク ①～ｶﾀｶﾅ 𠮷 😀 送信テスト";
const char* const body =
    "お世話になっております。\n添付のファイルをお送りします。\n.\nよろしくお願いします。\n";

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Writes FOLDER/prepared.eml: the message the component builds for FOLDER/attachment.jpg, read
// from the builder in the pieces a connection takes.
int writeMessage(const std::string& folder) {
    Outcome<Attachment> attachment = loadAttachment(folder + "/attachment.jpg");
    if (!attachment) {
        std::cerr << attachment.error() << '\n';
        return 1;
    }
    MessageFields fields;
    fields.from = {"", "taro@example.jp"};
    fields.to = {"hanako@example.jp"};
    fields.subject = subject;
    fields.body = body;
    fields.attachment = std::move(attachment).value();
    fields.date = MailDate::now();
    fields.messageId = newMessageId("example.jp");
    Outcome<BuiltMessage> message = buildMessage(fields);
    if (!message) {
        std::cerr << message.error() << '\n';
        return 1;
    }
    std::ofstream out(folder + "/prepared.eml", std::ios::binary);
    std::string buffer(1 << 16, '\0');
    while (true) {
        const Outcome<std::size_t> read = message.value().read(buffer.data(), buffer.size());
        if (!read) {
            std::cerr << read.error() << '\n';
            return 1;
        }
        if (read.value() == 0)
            break;
        out.write(buffer.data(), static_cast<std::streamsize>(read.value()));
    }
    if (!out.flush())
        return 1;
    std::cout << message.value().size() << '\n';
    return 0;
}

int prepare(const std::string& folder, std::size_t messageBytes) {
    // base64 makes 3 bytes into 4 characters plus a line break every 76: about 1.37 times.
    const std::size_t attachmentBytes = messageBytes > 2000 ? (messageBytes - 1500) * 57 / 78 : 1;
    std::string data("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13);
    std::uint32_t state = 2025;
    while (data.size() < attachmentBytes) {
        state = state * 1664525u + 1013904223u;
        data += static_cast<char>(state >> 24);
    }
    if (!writeFile(folder + "/attachment.jpg", data))
        return 1;
    return writeMessage(folder);
}

Message benchMessage(const std::string& server, const std::string& folder) {
    Message message;
    message.server = server;
    message.recipient = "hanako@example.jp\t>Message-ID: 12345";
    message.sender = "taro@example.jp";
    message.subject = subject;
    message.body = body;
    message.attachmentPath = folder + "/attachment.jpg";
    return message;
}

// Sends the message once; returns the microseconds it took, or -1 after printing the error.
long long timedSend(const std::string& server, const std::string& folder) {
    const Message message = benchMessage(server, folder);
    std::atomic<bool> cancel{false};
    Transport transport;
    transport.cancel = &cancel;
    transport.progress = [](const Progress&) {};
    const auto start = std::chrono::steady_clock::now();
    const std::string error = sendMail(message, transport);
    const auto end = std::chrono::steady_clock::now();
    if (!error.empty()) {
        std::cerr << error << '\n';
        return -1;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long long statusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtoll(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

int memory(const std::string& server, const std::string& folder) {
    const long long idle = statusKib("VmRSS");
    const long long micros = timedSend(server, folder);
    if (micros < 0)
        return 1;
    std::cout << idle << ' ' << statusKib("VmHWM") << ' ' << micros << '\n';
    return 0;
}

int send(const std::string& server, const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const long long micros = timedSend(server, folder);
        if (micros < 0)
            return 1;
        if (i > 0 || count == 1)
            std::cout << micros << '\n';
    }
    return 0;
}

// Cancels one send once its first bytes have gone; returns the microseconds from the press to the
// return, or -1 after printing what the send returned instead of the cancel.
long long timedCancel(const std::string& server, const std::string& folder) {
    const Message message = benchMessage(server, folder);
    std::atomic<bool> cancel{false};
    std::atomic<bool> started{false};
    std::chrono::steady_clock::time_point pressed;
    std::thread button([&] {
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Some time after the start, as a user's hand would come.
        std::this_thread::sleep_for(std::chrono::milliseconds(37));
        pressed = std::chrono::steady_clock::now();
        cancel = true;
    });
    Transport transport;
    transport.cancel = &cancel;
    transport.progress = [&](const Progress& progress) {
        if (progress.stage == Progress::Stage::Sending && progress.sent > 0)
            started = true;
    };
    const std::string result = sendMail(message, transport);
    const auto end = std::chrono::steady_clock::now();
    started = true;
    button.join();
    if (result != "送信を取り消しました") {
        std::cerr << result << '\n';
        return -1;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(end - pressed).count();
}

int cancelMany(const std::string& server, const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const long long micros = timedCancel(server, folder);
        if (micros < 0)
            return 1;
        std::cout << micros << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "prepare" && argc == 4)
        return prepare(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (mode == "send" && argc == 4)
        return send(argv[2], argv[3], 1);
    if (mode == "message" && argc == 3)
        return writeMessage(argv[2]);
    if (mode == "memory" && argc == 4)
        return memory(argv[2], argv[3]);
    if (mode == "repeat" && argc == 5)
        return send(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "cancel" && argc == 5)
        return cancelMany(argv[2], argv[3], std::atoi(argv[4]));
    std::cerr << "usage: smtp_bench prepare FOLDER MESSAGE_BYTES | message FOLDER"
                 " | send SERVER FOLDER | memory SERVER FOLDER | repeat SERVER FOLDER COUNT"
                 " | cancel SERVER FOLDER COUNT\n";
    return 2;
}
