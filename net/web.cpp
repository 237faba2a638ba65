// HTTP/1.0 requests: downloads and lobby queries over plain sockets.
