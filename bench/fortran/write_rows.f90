! Writes the values of values_e.bin (7E12.5, 7E14.7) or values_f.bin (7F11.6)
! with one write statement per row of ROWLEN values to OUTFILE, timed from the
! open to the close.
!   write_rows DATADIR LAYOUT OUTFILE      LAYOUT: 7E12.5 | 7E14.7 | 7F11.6
program write_rows
  use bench_common
  implicit none
  character(len=4096) :: dir, outfile
  character(len=32) :: layout
  character(len=:), allocatable :: valfile
  real, allocatable :: a(:)
  type(wk) :: s
  integer :: u, i, j, last, n
  integer(8) :: nbytes, t0
  real(8) :: secs

  call get_command_argument(1, dir)
  call get_command_argument(2, layout)
  call get_command_argument(3, outfile)
  if (len_trim(outfile) == 0) call fail('usage: write_rows DATADIR LAYOUT OUTFILE')
  call read_sizes(dir, s)

  select case (layout)
  case ('7E12.5', '7E14.7')
    valfile = trim(dir)//'/values_e.bin'
  case ('7F11.6')
    valfile = trim(dir)//'/values_f.bin'
  case default
    call fail('unknown layout '//trim(layout))
  end select
  inquire(file=valfile, size=nbytes)
  n = int(nbytes / 4)
  if (n /= s%nvalues) call fail('unexpected size of '//valfile)
  allocate(a(n))
  open(newunit=u, file=valfile, access='stream', form='unformatted', status='old', action='read')
  read(u) a
  close(u)

  t0 = clock()
  open(newunit=u, file=outfile, status='replace', action='write')
  select case (layout)
  case ('7E12.5')
    do i = 1, n, s%rowlen
      last = min(i + s%rowlen - 1, n)
      write(u, '(7E12.5)') (a(j), j = i, last)
    end do
  case ('7E14.7')
    do i = 1, n, s%rowlen
      last = min(i + s%rowlen - 1, n)
      write(u, '(7E14.7)') (a(j), j = i, last)
    end do
  case ('7F11.6')
    do i = 1, n, s%rowlen
      last = min(i + s%rowlen - 1, n)
      write(u, '(7F11.6)') (a(j), j = i, last)
    end do
  end select
  close(u)
  secs = seconds_since(t0)

  call report(secs, n, trim(outfile))
end program write_rows
