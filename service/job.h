// One request as a worker draws it: what the supervisor checked of it, sent over the worker's
// socket, and the answer that comes back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kdxservice {

enum class Action : uint8_t { Render, Locate };
enum class Input : uint8_t { Chart, Data };  // application/json; text/csv or text/tab-separated-values

struct Job {
  Action action = Action::Render;
  Input input = Input::Chart;
  std::string format = "png";                                  // as FormatNamed names it
  std::vector<std::pair<std::string, std::string>> options;  // output options by name, as given
  std::vector<std::pair<std::string, std::string>> imports;  // import options of a data body, as given
  int16_t x = 0, y = 0;                                        // /locate's point
  std::string body;
};

struct Answer {
  int status = 200;      // the HTTP status
  int code = 0;          // the library's status code of a chart it refused
  std::string mediaType;  // of `bytes` when status is 200
  std::string bytes;      // the output, or the error's message
};

// The job from a request's query and body; throws UsageError for a parameter that cannot be.
Job JobFromQuery(Action action, Input input, const std::vector<std::pair<std::string, std::string>>& query,
                 std::string body);

// What a worker answers: drawn through the front end, its errors mapped to HTTP statuses.
Answer RunJob(const Job& job);

// {"error": "...", "status": N}, with the library's "code" when it refused a chart.
std::string ErrorJson(const Answer& answer);

// The frames on a worker's socket: lengths and fields, both ends being one program.
std::string EncodeJob(const Job& job);
bool DecodeJob(const std::string& frame, Job* job);
std::string EncodeAnswer(const Answer& answer);
bool DecodeAnswer(const std::string& frame, Answer* answer);

}  // namespace kdxservice
