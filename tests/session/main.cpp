// session_test: walks Tessaro or Ranzel on a desktop of its own as a user
// does, a seeded random choice of actions with checks after each, and tells
// how to replay a failure.
//   session_test --program tessaro --tessaro PATH --samplegen PATH --profile DIR
//                --work DIR [--seed N] [--actions N] [--screen WxH] [--lang L]
//                [--brands N] [--skip CHECKS] [--only KINDS] [--without KINDS] [--lose N]
//                [--stall-manager MS] [--busy-manager] [--load N]
// CHECKS: stacking, stderr, repaint, print, exit, candles, scroll, keys, colour.
// KINDS: the action kinds named in the walks (list_click, chart_click, print,
// training_step, scroll_trough, print_elsewhere, screening, ...).
// --lose N: the Ranzel walk does not send every Nth click or key that gives
// the main dialog a choice or a text, as a loaded desktop may lose them.
// --stall-manager MS: the Tessaro walk stops the window manager for MS ms as
// the print dialog closes for its preview and as a click on the training
// day would activate the simulator, as a loaded desktop's may not run.
// --busy-manager: the window manager stops for 0.2 to 1.5 s as one click in
// three is pressed (drawn from the seed), and holds that click meanwhile.
// --load N: N busy processes run beside the program while the actions run.
#include "RanzelWalk.h"
#include "TessaroWalk.h"

#include <clocale>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

std::set<std::string> Words(const std::string& text) {
    std::set<std::string> words;
    std::stringstream in(text);
    for (std::string word; std::getline(in, word, ',');)
        if (!word.empty()) words.insert(word);
    return words;
}

int Usage() {
    std::cerr << "usage: session_test --program tessaro|ranzel --tessaro PATH --ranzel PATH "
                 "--samplegen PATH --profile DIR --work DIR [--seed N] [--actions N] "
                 "[--screen WxH] [--lang L] [--brands N] [--skip CHECKS] [--only KINDS] "
                 "[--without KINDS] [--lose N] [--stall-manager MS] [--busy-manager] "
                 "[--load N]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    session::Options o;
    std::string line = argv[0];
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--busy-manager") {
            o.busyManager = true;
            line += " " + key;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (key != "--seed" && key != "--actions") line += " " + key + " " + value;
        try {
            if (key == "--program")
                o.program = value;
            else if (key == "--tessaro")
                o.tessaro = value;
            else if (key == "--ranzel")
                o.ranzel = value;
            else if (key == "--samplegen")
                o.samplegen = value;
            else if (key == "--profile")
                o.profile = value;
            else if (key == "--work")
                o.work = value;
            else if (key == "--seed")
                o.seed = static_cast<unsigned>(std::stoul(value));
            else if (key == "--actions")
                o.actions = std::stoi(value);
            else if (key == "--screen") {
                const size_t x = value.find('x');
                if (x == std::string::npos) return Usage();
                o.width = std::stoi(value.substr(0, x));
                o.height = std::stoi(value.substr(x + 1));
            } else if (key == "--lang")
                o.lang = value;
            else if (key == "--brands")
                o.brands = std::stoi(value);
            else if (key == "--skip")
                o.skip = Words(value);
            else if (key == "--only")
                o.only = Words(value);
            else if (key == "--without")
                o.without = Words(value);
            else if (key == "--lose")
                o.lose = std::stoi(value);
            else if (key == "--stall-manager")
                o.stallManager = std::stoi(value);
            else if (key == "--load")
                o.load = std::stoi(value);
            else
                return Usage();
        } catch (const std::exception&) {
            return Usage();
        }
    }
    if (o.work.empty() || o.samplegen.empty() ||
        (o.program == "tessaro" && (o.tessaro.empty() || o.profile.empty())) ||
        (o.program == "ranzel" && o.ranzel.empty()) ||
        (o.program != "tessaro" && o.program != "ranzel"))
        return Usage();
    o.commandLine = line;
    // GTK would fall back to C and say so: the locale must exist here.
    if (!std::setlocale(LC_ALL, o.lang.c_str())) {
        std::cout << "session test: the locale " << o.lang
                  << " is not generated on this machine (bootstrap.sh test makes it)" << std::endl;
        return 1;
    }
    std::setlocale(LC_ALL, "C");
    // The programs start in folders of the run's own: paths given relative
    // to where the test was started are made whole first.
    for (std::string* path : {&o.tessaro, &o.ranzel, &o.samplegen, &o.profile})
        if (!path->empty()) *path = std::filesystem::absolute(*path).string();
    // Each run in a folder of its own, fresh.
    o.work = std::filesystem::absolute(o.work).string() + "/" + o.program + "-seed" +
             std::to_string(o.seed) + "-" + std::to_string(o.width) + "x" +
             std::to_string(o.height) + (o.lose ? "-lose" + std::to_string(o.lose) : "");
    std::error_code ignored;
    std::filesystem::remove_all(o.work, ignored);
    std::unique_ptr<session::Walk> walk;
    if (o.program == "tessaro")
        walk = std::make_unique<session::TessaroWalk>(o);
    else
        walk = std::make_unique<session::RanzelWalk>(o);
    return walk->Run() ? 0 : 1;
}
