// The whole road of one request through the exported function: decoding, decryption, parsing,
// dispatch and the response.
#include <benchmark/benchmark.h>

#include <string>

#include "client/client.h"
#include "zv_api.h"

namespace {

// About 4 KB of GBK request: fields the dispatcher reads past, then an unregistered code.
std::string SampleRequest() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"NOSUCHCODE\"><body><input>";
  while (xml.size() < 4000) xml += "<spmc>\xb2\xe2\xca\xd4\xc9\xcc\xc6\xb7</spmc><je>123.45</je>";
  xml += "</input></body></business>";
  return zv::client::EncryptRequest(xml);
}

void BM_WholeRequest(benchmark::State& state) {
  const std::string request = SampleRequest();
  for (auto _ : state) {
    char* response = nullptr;
    ZV_OperateDisk(request.c_str(), &response);
    benchmark::DoNotOptimize(response);
    ZV_FreeMemory(&response);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(request.size()));
}
BENCHMARK(BM_WholeRequest);

}  // namespace
