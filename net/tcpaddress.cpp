// Host look-ups, own address and mask, dotted-address checks and the socket-call seam.
