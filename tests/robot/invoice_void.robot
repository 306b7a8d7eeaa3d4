show ?BROWSE:1
press ?CLOSE
