// host-invoke COMMAND ['JSON-ARGS']: runs one host command through the same
// decoding and dispatch as the page's calls and prints the reply as one line
// of JSON, {"ok": VALUE} or {"error": "TEXT"}. Exit status 0 on ok, 1 on
// error, 2 on a usage error.

#include "bridge/command_table.hpp"
#include "commands/json_reader.hpp"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr const char* usage = "usage: host-invoke COMMAND ['JSON-ARGS']\n"
                              "  runs one host command; JSON-ARGS is an object and defaults to {}\n";

void print_line(const velloran::bridge::json& reply)
{
    std::cout << reply.dump(-1, ' ', /*ensure_ascii=*/false, velloran::bridge::json::error_handler_t::replace)
              << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    using velloran::bridge::json;
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::fputs(usage, argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }

    json args = json::object();
    if (argc == 3) {
        auto parsed = velloran::commands::parse_json<json>(argv[2]);
        if (!parsed || !parsed->is_object()) {
            std::fprintf(stderr, "host-invoke: JSON-ARGS must be a JSON object\n%s", usage);
            return 2;
        }
        args = std::move(*parsed);
    }

    velloran::bridge::CommandTable table(velloran::commands::Environment::from_process());
    auto reply = table.run(argv[1], args, table.stamp());
    if (!reply) {
        print_line(json{{"error", reply.error()}});
        return 1;
    }
    print_line(json{{"ok", *reply}});
    return 0;
}
