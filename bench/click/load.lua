-- wrk script of the click benchmark: every answer is checked, and the result is one line.
--   wrk ... -s load.lua <url> -- click <ids file>     button clicks, round robin over the ids
--   wrk ... -s load.lua <url> -- page                 GETs of the page (each opens an instance)
--   wrk ... -s load.lua <url> -- static <bytes>       GETs of a static file of that size
-- The last line is "result requests=N bad=N socket_errors=N elapsed=S p50_us=N p99_us=N"; a
-- wrong answer (status other than 200, or not the expected body) counts as bad and the first
-- few are printed.

local threads = {}
local thread_count = 0

function setup(thread)
  thread_count = thread_count + 1
  thread:set("thread_index", thread_count)
  table.insert(threads, thread)
end

local mode
local requests = {}
local next_request = 1
local expected_size
bad = 0
local shown = 0

-- The click a page posts for Button1: the message as JSON, passed through the page's escape().
local function click_body(id)
  return "%7B%22m%22%3A%22event%22%2C%22i%22%3A" .. id
      .. "%2C%22c%22%3A%22button1%22%2C%22v%22%3A%22Button1%22%2C%22e%22%3A%22onclick%22%7D"
end

-- What a browser sends with a GET of a page or a file (no Accept-Encoding: both servers send the
-- file's own bytes).
local browser_headers = {
  ["User-Agent"] = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
  ["Accept"] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
  ["Accept-Language"] = "en-US,en;q=0.9",
}

function init(args)
  mode = args[1]
  if mode ~= "click" then
    table.insert(requests, wrk.format("GET", nil, browser_headers))
  end
  if mode == "static" then
    expected_size = tonumber(args[2])
  elseif mode == "click" then
    local headers = {
      ["Accept"] = "application/json, text/plain, */*",
      ["Content-Type"] = "application/x-www-form-urlencoded",
      ["shuntflag"] = "0",
    }
    for line in io.lines(args[2]) do
      if line ~= "" then
        table.insert(requests, wrk.format("POST", "/vorna/post", headers, click_body(line)))
      end
    end
    -- Threads start at different instances, so that they do not click the same ones together.
    next_request = ((thread_index or 1) - 1) * 7919 % #requests + 1
  end
end

function request()
  local r = requests[next_request]
  next_request = next_request % #requests + 1
  return r
end

local function right(status, body)
  if status ~= 200 then
    return false
  end
  if mode == "click" then
    return string.find(body, 'label1__cap=\\"clicked ', 1, true) ~= nil
  elseif mode == "page" then
    return string.find(body, "clientid:", 1, true) ~= nil
  else
    return #body == expected_size
  end
end

function response(status, headers, body)
  if not right(status, body) then
    bad = bad + 1
    if shown < 5 then
      shown = shown + 1
      io.write(string.format("bad answer: status %d, %d bytes: %s\n", status, #body, string.sub(body, 1, 200)))
    end
  end
end

function done(summary, latency, requests_done)
  local total_bad = 0
  for _, thread in ipairs(threads) do
    total_bad = total_bad + (thread:get("bad") or 0)
  end
  local e = summary.errors
  local socket_errors = e.connect + e.read + e.write + e.timeout
  if socket_errors > 0 then
    io.write(string.format("socket errors: connect %d, read %d, write %d, timeout %d\n",
      e.connect, e.read, e.write, e.timeout))
  end
  io.write(string.format("result requests=%d bad=%d socket_errors=%d elapsed=%.3f p50_us=%d p99_us=%d\n",
    summary.requests, total_bad, socket_errors, summary.duration / 1e6,
    latency:percentile(50), latency:percentile(99)))
end
