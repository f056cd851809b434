// The test host's control channel: one JSON object per line on standard input, one per line on
// standard output. Requests carry an "id" echoed in their answer; events have "event" instead.
//   {"id":1,"op":"eval","js":"return document.title"}   → {"id":1,"ok":true,"value":…}
//   {"id":2,"op":"window"}                               → {"id":2,"ok":true,"value":{width,height,xid}}
//   {"id":3,"op":"resize","width":800,"height":500}      → the window after the resize settled
//   {"id":4,"op":"answer","kind":"save","path":"/tmp/x"} → the next (or current) dialog of that kind
//       is answered as a click would ("path" for save and open, empty to cancel; "accept": true|false
//       for the others)
//   {"id":5,"op":"close"}                                → asks the window to close, as its close button
// Events: started, load {uri}, scheme {uri,status,headers,bytes}, dialog {kind,title,text} or, for the
// file choosers, {kind,title,name,filter,filters,folder,texts}, save {result}, folder {uri} (the
// folder the page asked to show; the test host never starts a file manager).
#pragma once
#include "host/host_observer.h"

namespace kp {

/** The observer that reports to standard output and serves the requests read from standard input. */
HostObserver makeTestControl();

}  // namespace kp
