printf '\101\x41\0101'
