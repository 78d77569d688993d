#@ env: GREETING "hello"
#@ env: COUNT " 7 "
awk 'BEGIN { print ENVIRON["GREETING"], (ENVIRON["COUNT"] < 10) }'
